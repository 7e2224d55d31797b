// The two sides' input in the chat loop; not part of the subsystem's contract.
#pragma once
#include "chat/chat_internal.h"

namespace zun {

// One byte from the caller, when the session is remote, the keyboard not locked and a
// byte waits; true when one was taken.
bool TakeChatCallerByte(ChatState& chat);

enum class ChatKey {
  kNone,     // no key waiting
  kHandled,  // a key did its work
  kEndChat,  // ESC
};
// One key from the console, with the sysop's functions.
ChatKey TakeChatSysopKey(ChatState& chat);

}  // namespace zun
