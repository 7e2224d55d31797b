// Editor keys Q and L: the answered message shown and quoted, and the message listed,
// both as numbered lines with the more-prompts of a message.
#include <string>
#include <vector>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

// A line number typed by the caller: anything but digits reads as 0.
long TypedNumber(const std::string& answer) {
  bool ok = false;
  long n = ParseDecimal(answer, &ok);
  return ok ? n : 0;
}

}  // namespace

// Numbers count from 1 whatever the source, so line k is lines[k - 1]; an empty list shows
// nothing.
void ShowNumberedLines(const std::vector<std::string>& lines) {
  bool non_stop = false;
  for (size_t k = 1; k <= lines.size(); ++k) {
    SendText(GetPrompt(kNumberColourPrompt) + std::to_string(k) + "> " +
             GetPrompt(kLineColourPrompt) + lines[k - 1] + "\r\n");
    // Once the caller has chosen non-stop, the test short-circuits and no later line asks again.
    if (non_stop || !MoreAfterLine(int(k))) continue;
    MoreAnswer answer = AskMore();
    if (answer == MoreAnswer::kStop) break;
    if (answer == MoreAnswer::kNonStop) non_stop = true;
  }
}

void QuoteLines() {
  SendLine("");
  SendLine(GetPrompt(kTitleColourPrompt) + "Displaying origional message...");
  SendText(GetPrompt(kRuleColourPrompt) + std::string(80, '-') + "\r\n");
  // A copy, so the numbers shown and the numbers typed refer to the same lines while the loop
  // below appends to the entry.
  const std::vector<std::string> quote = Entry.QuoteLines;
  // Stopping at a more-prompt ends only the listing; the range is still asked for.
  ShowNumberedLines(quote);
  std::string first_answer = InputLine(GetPrompt(kFirstQuotePrompt));
  if (first_answer.empty()) {
    SendLine("");
    return;
  }
  long first = TypedNumber(first_answer);
  long last = TypedNumber(InputLine(GetPrompt(kLastQuotePrompt)));
  // With 6 quoted lines, "x" to "9" becomes 1 to 6. A last number that reads as 0, or one below
  // the first, leaves the loop nothing to do.
  if (first < 1) first = 1;
  if (last > long(quote.size())) last = long(quote.size());
  for (long n = first; n <= last; ++n) {
    // Lines appended before the buffer filled stay in the entry.
    if (!AppendEntryLine(Entry.QuotePrefix + quote[size_t(n - 1)])) {
      SayBufferFull();
      break;
    }
  }
}

void ListLines() {
  SendLine("");
  SendLine(GetPrompt(kTitleColourPrompt) + "To: " + ProperName(CurrentHeader.To) +
           " Subject: " + CurrentHeader.Subject);
  SendText(GetPrompt(kRuleColourPrompt) + std::string(79, '-') + "\r\n");
  // Index 0 is unused: a LineCount of 3 copies entries 1 to 3. LineCount must stay within
  // 0..kMessageLineCount.
  std::vector<std::string> lines(MessageLines.begin() + 1,
                                 MessageLines.begin() + 1 + Entry.LineCount);
  ShowNumberedLines(lines);
  PauseForKey();
  SendLine("");
}

}  // namespace zun
