// R, RE and RR at the read prompt: a reply to the message just shown, with that
// message kept as the quote buffer. With none shown it goes on as a new message.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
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
constexpr int kPrivateMarkPrompt = 130;
constexpr int kReceivedMarkPrompt = 131;
constexpr int kReplyTitlePrompt = 133;
constexpr int kFieldPrompt = 134;
constexpr int kValuePrompt = 135;

constexpr int kNumberWidth = 25;  // the date starts behind the number padded to this
constexpr int kNameWidth = 34;    // the marks start behind a value padded to this
constexpr char kQuoteBar = char(179);

std::string PaddedTo(const std::string& text, int width) {
  int missing = width - int(text.size());
  return text + (missing > 0 ? Blanks(missing) : "");
}

// Header line of the quote buffer: the label, the value, and the mark when it applies.
std::string QuoteHeaderLine(int prompt, const std::string& value, bool marked, int mark_prompt,
                            const std::string& mark_value = "") {
  std::string text = GetPrompt(prompt) + " " + value;
  if (marked) text = GetPrompt(prompt) + " " + PaddedTo(value, kNameWidth) + GetPrompt(mark_prompt) + mark_value;
  return Cut(text, kMessageLineWidth);
}

// The first character of the author's name and the one after its first blank (the
// first again for a name of one word), then the vertical line.
std::string InitialsOf(const std::string& from) {
  if (from.empty()) return std::string(1, kQuoteBar);
  size_t blank = from.find(' ');
  char second = blank != std::string::npos && blank + 1 < from.size() ? from[blank + 1] : from[0];
  return std::string{from[0], second, kQuoteBar};
}

void FillQuoteBuffer() {
  const MessageHeader& h = CurrentHeader;
  std::vector<std::string>& q = Entry.QuoteLines;
  q.clear();
  q.push_back(Cut(GetPrompt(kNumberPrompt) + " " + PaddedTo(std::to_string(h.Number), kNumberWidth) +
                      h.Date + " (" + Cut(h.Time, 5) + ")",
                  kMessageLineWidth));
  q.push_back(QuoteHeaderLine(kToPrompt, ProperName(h.To), h.ReplyTo != 0, kReplyToPrompt,
                              std::to_string(h.ReplyTo)));
  q.push_back(QuoteHeaderLine(kFromPrompt, ProperName(h.From), IsPrivateStatus(h.Status),
                              kPrivateMarkPrompt));
  q.push_back(QuoteHeaderLine(kSubjectPrompt, h.Subject, h.Received != 0, kReceivedMarkPrompt));
  q.push_back(" ");
  for (int k = 1; k <= CurrentLineCount; ++k) q.push_back(MessageLines[size_t(k)]);
  Entry.QuotePrefix = InitialsOf(h.From);
}

void SendReplyField(const std::string& label, const std::string& value) {
  SendText(GetPrompt(kFieldPrompt) + label + GetPrompt(kValuePrompt) + value + "\r\n");
}

// The reply's header from the answered message; RR keeps its addressee.
void BuildReplyHeader(const std::string& answer) {
  MessageHeader& h = CurrentHeader;
  if (answer != "RR") h.To = h.From;
  h.From = AnonymousBase ? "ANONYMOUS" : Cut(CurrentUser.Name, kHeaderNameWidth);
  h.ReplyTo = h.Number;
  h.Received = 0;
  h.Date = Cut(DateStr(), kHeaderDateWidth);
  h.Time = Cut(TimeStr(), kHeaderDateWidth);
  SendLine("");
  SendText(GetPrompt(kReplyTitlePrompt) + "\r\n");
  SendReplyField("Date: ", h.Date);
  SendReplyField("Time: ", h.Time);
  SendReplyField("  To: ", ProperName(h.To));
  SendReplyField("From: ", ProperName(h.From));
  SendReplyField("Subj: ", h.Subject);
}

}  // namespace

void ReplyMessage(const std::string& answer) {
  if (CurrentUser.SecLevel < NodeConfig.ReplyLevel) {
    SendText("** Access too low to R)eply to Messages **\r\n\n");
    return;
  }
  ResetEntry(true);
  FillQuoteBuffer();
  if (!ReplyHasMessage()) {
    // Nothing was shown to answer: a new message, and nothing of the unseen one to quote.
    Entry.QuoteLines.assign(Entry.QuoteLines.size(), "");
    StartNewMessage();
  } else {
    BuildReplyHeader(answer);
    WriteLastRead(CurrentBaseNumber, ReadPrompt.Current);
    CloseBase();
    RunEntryDialogue(false);
  }
  if (!BaseIsOpen()) OpenBase(CurrentBaseNumber);
}

}  // namespace zun
