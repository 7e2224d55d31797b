// One message as the read prompt shows it: the four header lines with their marks in
// fixed columns, then the text with a more-prompt after every screenful.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "messages/read_prompt.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr int kNumberPrompt = 125;
constexpr int kToPrompt = 126;
constexpr int kFromPrompt = 127;
constexpr int kSubjectPrompt = 128;
constexpr int kReplyToPrompt = 129;
constexpr int kPrivatePrompt = 130;
constexpr int kReceivedPrompt = 131;
constexpr int kLinePrompt = 132;

constexpr int kNumberWidth = 25;  // the date starts behind the number padded to this
constexpr int kNameWidth = 34;    // the marks start behind a name padded to this

std::string PaddedTo(const std::string& text, int width) {
  int missing = width - int(text.size());
  return text + (missing > 0 ? Blanks(missing) : "");
}

std::string Labelled(int prompt, const std::string& value) {
  return GetPrompt(prompt) + " " + value;
}

// A mark behind the value: the value padded to the name width, then the prompt.
std::string Marked(int prompt, const std::string& value, int mark_prompt,
                   const std::string& mark_value = "") {
  return GetPrompt(prompt) + " " + PaddedTo(value, kNameWidth) + GetPrompt(mark_prompt) + mark_value;
}

void SendHeaderLines(const MessageHeader& h) {
  SendText(Labelled(kNumberPrompt, PaddedTo(std::to_string(h.Number), kNumberWidth)) + h.Date +
           " (" + Cut(h.Time, 5) + ")\r\n");
  std::string to = ProperName(h.To);
  SendText((h.ReplyTo != 0 ? Marked(kToPrompt, to, kReplyToPrompt, std::to_string(h.ReplyTo))
                           : Labelled(kToPrompt, to)) + "\r\n");
  std::string from = ProperName(h.From);
  SendText((IsPrivateStatus(h.Status) ? Marked(kFromPrompt, from, kPrivatePrompt)
                                      : Labelled(kFromPrompt, from)) + "\r\n");
  SendText((h.Received ? Marked(kSubjectPrompt, h.Subject, kReceivedPrompt)
                       : Labelled(kSubjectPrompt, h.Subject)) + "\r\n");
}

// The lines the header claims, the count taken as one byte, and no more than were read.
int LinesToShow(const MessageHeader& h) {
  int64_t claimed = (int64_t(h.TextEnd) - h.TextStart) & 0xFF;
  return int(claimed < CurrentLineCount ? claimed : CurrentLineCount);
}

bool MoreAfterLine(int k) {
  int local_line = LocalSession ? k : k - 1;
  return local_line == 17 || local_line == 38 || local_line == 59 || local_line == 80;
}

}  // namespace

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
  for (int k = 1; k <= count; ++k) {
    SendText(GetPrompt(kLinePrompt) + MessageLines[size_t(k)] + "\r\n");
    if (non_stop || !MoreAfterLine(k)) continue;
    MoreAnswer answer = AskMore();
    if (answer == MoreAnswer::kStop) break;
    if (answer == MoreAnswer::kNonStop) non_stop = true;
  }
  SendLine("");
}

}  // namespace zun
