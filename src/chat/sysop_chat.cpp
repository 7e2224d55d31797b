// SysopChat: the opening notice, the loop that polls the caller and the console in
// turn, the word wrap of the shared line, and the closing notice.
#include <string>

#include "chat/chat.h"
#include "chat/chat_internal.h"
#include "chat/chat_keys.h"
#include "node/node.h"
#include "pc/idle.h"
#include "pc/video.h"
#include "serial/serial.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kWrapAfter = 78;  // a longer line wraps

void OpenChat() {
  WriteLocal("\r\n");
  if (!LocalSession) ComSendString("\r\n\r\n");
  WriteLocal("\r\n");
  SendChatNotice("*** Sysop CHAT now active -- Please proceed. ***\r\n");
  WriteLocal("Sysop: Press ESC to abort.");
  SendText("\r\n");
}

// A line grown past 78 characters: its last word (after the last blank) moves to the
// next line on both screens; a line without a blank is broken where it stands.
void WrapChatLine(ChatState& chat) {
  if (chat.line.size() <= kWrapAfter) return;
  size_t blank = chat.line.rfind(' ');
  if (blank == std::string::npos) {
    ChatPut("\r\n");
    RecordChatLine(chat, chat.line);
    chat.line.clear();
    return;
  }
  std::string carry = chat.line.substr(blank + 1);
  std::string rub_out;
  for (size_t k = 0; k <= carry.size(); ++k) rub_out += "\b \b";  // the word and its blank
  ChatPut(rub_out);
  ChatPut("\r\n");
  ChatPut(carry);
  RecordChatLine(chat, chat.line.substr(0, chat.line.size() - carry.size()));
  chat.line = carry;
}

void CloseChat(ChatState& chat) {
  if (chat.recording) EndChatRecording(chat);
  if (CursorCol() != 1) SendLine("");
  SendLine("");
  if (!LocalSession) ComSendString("\r\n\n");
  SendChatNotice("*** Sysop Chat Disengaged ***\r\n");
  LogLine("Sysop Chat Completed.");
  SetChatEndedMarker(true);
  SendLine("");
  chat.line.clear();
  WrapCarry.clear();
}

}  // namespace

namespace {
bool chat_ended = false;
}  // namespace

void SetChatEndedMarker(bool set) { chat_ended = set; }

bool TakeChatEndedMarker() {
  bool was = chat_ended;
  chat_ended = false;
  return was;
}

void SysopChat() {
  ChatState chat;
  OpenChat();
  for (;;) {
    CheckCarrier();
    bool caller_typed = TakeChatCallerByte(chat);
    ChatKey key = TakeChatSysopKey(chat);
    if (key == ChatKey::kEndChat) break;
    WrapChatLine(chat);
    // Nothing from either side: sleep until a key, a byte or the next second.
    if (!caller_typed && key == ChatKey::kNone) IdleWait(MsToNextSecond());
  }
  CloseChat(chat);
}

}  // namespace zun
