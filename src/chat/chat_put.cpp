// ChatPut and the chat's other ways onto the two screens.
#include <string>

#include "chat/chat.h"
#include "chat/chat_internal.h"
#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "serial/serial.h"
#include "term/term.h"

namespace zun {
namespace {

// What GetPrompt gives for a prompt that already played its file.
constexpr unsigned char kPlayedPrompt = 240;
}  // namespace

void ChatPut(const std::string& input) {
  MarkActivity();
  std::string text = input;
  if (!text.empty() && static_cast<unsigned char>(text[0]) == kPlayedPrompt) text.clear();
  if (!LocalSession) ComSendString(text);
  // Through CON, so that a console ANSI driver draws the colour prompts.
  if (!DosConsoleWrite(text)) WriteLocal(text);
  // CON draws over the whole screen: what ran onto the status lines goes back up.
  ProtectStatusLines();
  CheckTimeLeft();
  CheckCarrier();
}

void SendChatNotice(const std::string& text) { SendText(GetPrompt(kChatNoticePrompt) + text); }

void StartNoticeLine() {
  if (CursorCol() != 1) SendLine("");
  SendLine("");
}

void ForgetTypist(ChatState& chat) {
  chat.caller_typed_last = false;
  chat.sysop_typed_last = false;
}

std::string ReadSysopAnswer() {
  // The answer names a file on the sysop's machine, so only the console types it: the
  // caller's bytes wait in the queue meanwhile. Input runs in its plain form, whatever
  // prompt the sysop broke in at with F10 (a password, the menu, the editor).
  bool echo = EchoInput, menu = AtMenuPrompt, wrap = WordWrap, lock = NodeState.KeyboardLock;
  EchoInput = true;
  AtMenuPrompt = false;
  WordWrap = false;
  NodeState.KeyboardLock = true;
  WrapCarry.clear();
  std::string answer = InputLine("");
  EchoInput = echo;
  AtMenuPrompt = menu;
  WordWrap = wrap;
  NodeState.KeyboardLock = lock;
  // A redraw meanwhile showed the keyboard as locked.
  if (!lock) RedrawStatusLine();
  return answer;
}

}  // namespace zun
