// One message as the read prompt shows it: the four header lines with their marks in
// fixed columns, then the text with a more-prompt after every screenful.
#include <string>
#include <vector>

#include "ftn/ftn.h"
#include "messages/header_lines.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "messages/read_prompt.h"
#include "node/node.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

void SendHeaderLines(const MessageHeader& h) {
  for (const std::string& line : MessageHeaderLines(h)) SendText(line + "\r\n");
}

// The lines the header claims, the count taken as one byte, and no more than were read.
int LinesToShow(const MessageHeader& h) {
  int64_t claimed = (int64_t(h.TextEnd) - h.TextStart) & 0xFF;
  return int(claimed < CurrentLineCount ? claimed : CurrentLineCount);
}

}  // namespace

bool MoreAfterLine(int k) {
  int local_line = LocalSession ? k : k - 1;
  return local_line == 17 || local_line == 38 || local_line == 59 || local_line == 80;
}

void ShowMessage() {
  SendLine("");
  SendHeaderLines(CurrentHeader);
  if (!CurrentHeader.Received && CurrentHeader.To == CurrentUser.Name) {
    CurrentHeader.Received = 1;
    RewriteHeader(ReadPrompt.Current);  // the record read, whatever its Number field says
  }
  SendLine("");
  bool non_stop = false;
  int count = LinesToShow(CurrentHeader);
  // A network message's kludge and SEEN-BY lines are stored with its text but never
  // shown; the more-prompts fall by the lines shown.
  int shown = 0;
  std::vector<bool> hidden = HiddenStoredLines(&MessageLines[1], size_t(count > 0 ? count : 0));
  for (int k = 1; k <= count; ++k) {
    if (hidden[size_t(k - 1)]) continue;
    ++shown;
    SendText(GetPrompt(kMessageLinePrompt) + MessageLines[size_t(k)] + "\r\n");
    if (non_stop || !MoreAfterLine(shown)) continue;
    MoreAnswer answer = AskMore();
    if (answer == MoreAnswer::kStop) break;
    if (answer == MoreAnswer::kNonStop) non_stop = true;
  }
  SendLine("");
}

}  // namespace zun
