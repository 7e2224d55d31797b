// R, RE, RR and S at the read prompt: the message in memory (the current one) is handed
// to message entry, and the read prompt takes the base back afterwards.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "messages/read_prompt.h"

namespace zun {
namespace {

// After a number past the end nothing was read: the message read before it is still
// the one the caller last saw, so a reply answers that one.
bool ReadBackLastMessage() {
  if (ReadLoop.LastMessageRead == 0) return false;
  ReadMessage(ReadLoop.LastMessageRead);
  ReadLoop.HeaderIsCurrent = false;  // it is not the current number's message
  ReadPrompt.Hidden = !CallerMayRead();
  return true;
}

}  // namespace

void AnswerFromReadPrompt(const std::string& upper) {
  // A reply answers the current message, not whatever a reply or a base change left in
  // memory; with none read in this base, it goes on as a new message.
  if (upper != "S" && !CurrentMessageInMemory() && !ReadBackLastMessage()) ReadPrompt.Hidden = true;
  ReadPrompt.Current = LastReadToKeep();
  if (upper == "S")
    SendFromReadPrompt();
  else
    ReplyMessage(upper);
  if (!BaseIsOpen()) OpenBase(CurrentBaseNumber);
  // Entry used the header and the line buffer for its own message.
  ReadLoop.HeaderIsCurrent = false;
}

}  // namespace zun
