// The sysop's side of the chat: one console key onto the shared line, or one of the
// sysop's functions (file, record, shell, indicators, the caller's level and time).
#include <cstdint>
#include <string>

#include "chat/chat.h"
#include "chat/chat_keys.h"
#include "external/external.h"
#include "node/node.h"
#include "pc/keyboard.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr int kFirstShown = 27;  // character keys from here on are shown
constexpr size_t kLineMax = 80;

void ChangeLevel(int by) {
  CurrentUser.SecLevel = int16_t(CurrentUser.SecLevel + by);
  RefreshStatusLines();
}

void ChangeMinutes(int by) { CurrentUser.TimeLeft = int16_t(CurrentUser.TimeLeft + by); }

void TypeCharacter(ChatState& chat, int key) {
  if (key >= kFirstShown) {
    if (!chat.sysop_typed_last) ChatPut(GetPrompt(kSysopColourPrompt));
    chat.sysop_typed_last = true;
    chat.caller_typed_last = false;
    ChatPut(std::string(1, char(key)));
  }
  if (key == kKeyEnter) {
    ChatPut("\r\n");
    RecordChatLine(chat, chat.line);
    chat.line.clear();
    return;
  }
  // Control keys are kept in the line unseen, as the sysop typed them.
  if (chat.line.size() < kLineMax) chat.line += char(key);
}

void RunFunctionKey(ChatState& chat, int key) {
  switch (key) {
    case kKeyAltT: ShowChatFile(chat); break;
    case kKeyAltR: ToggleChatRecording(chat); break;
    case kKeyF9:
      DosShell();
      ForgetTypist(chat);  // the shell cleared the screen
      break;
    case kKeyF5: FlipStatusToggle(NodeState.PrinterToggle); break;
    case kKeyF6: FlipStatusToggle(NodeState.KeyboardLock); break;
    case kKeyF7: FlipStatusToggle(NodeState.AlarmToggle); break;
    case kKeyF8: FlipStatusToggle(NodeState.AvailableToggle); break;
    case kKeyRight: ChangeLevel(1); break;
    case kKeyLeft: ChangeLevel(-1); break;
    case kKeyUp: ChangeMinutes(5); break;
    case kKeyDown: ChangeMinutes(-5); break;
    default: break;  // other extended keys do nothing in the chat
  }
}

}  // namespace

ChatKey TakeChatSysopKey(ChatState& chat) {
  int key = ReadConsoleKey();
  if (key == 0) return ChatKey::kNone;
  if (key == kKeyRubout) key = kKeyBackspace;
  if (key == kKeyEsc) return ChatKey::kEndChat;
  if (key >= 256) {
    RunFunctionKey(chat, key);
  } else if (key == kKeyBackspace) {
    if (!chat.line.empty()) {
      chat.line.pop_back();
      ChatPut("\b \b");
    }
  } else {
    TypeCharacter(chat, key);
  }
  return ChatKey::kHandled;
}

}  // namespace zun
