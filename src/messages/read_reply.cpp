// R, RE, RR and S at the read prompt: the message in memory (the current one) is handed
// to message entry, and the read prompt takes the base back afterwards.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "messages/read_prompt.h"

namespace zun {
namespace {

// The one place the read prompt calls message entry: ReplyMessage for R, RE and RR,
// the read prompt's S entry for S. Message entry is being built beside the read prompt;
// until its routines are declared in messages.h these answers do nothing.
void CallMessageEntry(const std::string& upper) { (void)upper; }

}  // namespace

void AnswerFromReadPrompt(const std::string& upper) {
  // A reply answers the current message, not whatever a reply or a base change left in
  // memory; with none there, it goes on as a new message.
  if (upper != "S" && !CurrentMessageInMemory()) ReadPrompt.Hidden = true;
  ReadPrompt.Current = LastReadToKeep();
  CallMessageEntry(upper);
  if (!BaseIsOpen()) OpenBase(CurrentBaseNumber);
  // Entry used the header and the line buffer for its own message.
  ReadLoop.HeaderIsCurrent = false;
}

}  // namespace zun
