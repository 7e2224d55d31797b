// R, RE and RR at the read prompt: a reply to the message just shown, with that
// message kept as the quote buffer. With none shown it goes on as a new message.
#include <string>

#include "ftn/ftn.h"
#include "messages/enter_internal.h"
#include "messages/header_lines.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_prompt.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr char kQuoteBar = char(179);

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
  // The header as ShowMessage sent it, each line within a message line's width.
  for (const std::string& line : MessageHeaderLines(h)) q.push_back(Cut(line, kMessageLineWidth));
  q.push_back(" ");
  std::vector<bool> hidden = HiddenStoredLines(&MessageLines[1], size_t(CurrentLineCount));
  for (int k = 1; k <= CurrentLineCount; ++k)
    if (!hidden[size_t(k - 1)]) q.push_back(MessageLines[size_t(k)]);
  Entry.QuotePrefix = InitialsOf(h.From);
}

void SendReplyField(const std::string& label, const std::string& value) {
  SendText(GetPrompt(kReplyFieldPrompt) + label + GetPrompt(kReplyValuePrompt) + value + "\r\n");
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
