// The caller's side of the chat: one byte from the line onto the shared line.
#include <cstdint>
#include <string>

#include "chat/chat.h"
#include "chat/chat_keys.h"
#include "node/node.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kHighestKept = 128;  // bytes above are shown but not kept in the line
constexpr size_t kLineMax = 80;

}  // namespace

bool TakeChatCallerByte(ChatState& chat) {
  if (LocalSession || NodeState.KeyboardLock || !ComCharReady()) return false;
  uint8_t c = 0;
  if (!ComGetChar(&c)) return false;
  // The caller's bell never rings at the console.
  if (c == kBell) c = 0;
  if (c == kKeyRubout) c = kKeyBackspace;

  if (!chat.caller_typed_last) ChatPut(GetPrompt(kCallerColourPrompt));
  chat.caller_typed_last = true;
  chat.sysop_typed_last = false;
  ChatPut(std::string(1, char(c)));

  if (c == kKeyBackspace) {
    ChatPut(" \b");
    if (!chat.line.empty()) chat.line.pop_back();
  } else if (c == kKeyEnter) {
    ChatPut("\n");
    RecordChatLine(chat, chat.line);
    chat.line.clear();
  } else if (c <= kHighestKept && chat.line.size() < kLineMax) {
    chat.line += char(c);
  }
  return true;
}

}  // namespace zun
