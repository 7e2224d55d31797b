// Menu code 10 and the read prompt's S: a new message in the current base, from its
// header dialogue through the line editor to the save.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "nodes/nodes.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

EntryState Entry;

void ResetEntry(bool replying) {
  Entry = EntryState{};
  Entry.Replying = replying;
  Entry.QuoteLines.assign(kQuoteHeaderLines, "");
  // A word carried from an earlier line must not begin this entry's answers.
  WrapCarry.clear();
}

bool AskHeaderFields() {
  AskAddressee();
  if (AnonymousBase) {
    SendText(GetPrompt(kEnterAuthorPrompt) + " Anonymous\r\n");
    CurrentHeader.From = "ANONYMOUS";
  } else {
    SendText(GetPrompt(kEnterAuthorPrompt) + " " + ProperName(CurrentUser.Name) + "\r\n");
    CurrentHeader.From = Cut(CurrentUser.Name, kHeaderNameWidth);
  }
  SendText(GetPrompt(kEnterSubjectPrompt) + " ");
  CurrentHeader.Subject = Cut(InputLine(""), kHeaderNameWidth);
  if (CurrentHeader.Subject.empty()) return false;
  CurrentHeader.ReplyTo = 0;
  return true;
}

void RunEntryDialogue(bool ask_header_first) {
  if (ask_header_first && OfferDraft()) return;
  bool ask_header = ask_header_first;
  for (;;) {
    if (ask_header && !AskHeaderFields()) {
      if (Entry.Replying) SendLine("");
      return;
    }
    ask_header = true;
    if (AskPrivacy()) break;
  }
  RunMessageEditor();
}

// A new message: a cleared buffer, the date and time, then the dialogue.
void StartNewMessage() {
  ClearMessageLines();
  CurrentHeader = MessageHeader{};
  std::string date = DateStr();
  std::string time = TimeStr();
  SendText(GetPrompt(kEnterTitlePrompt) + "\r\n");
  SendText(GetPrompt(kEnterDatePrompt) + " " + date + "\r\n");
  SendText(GetPrompt(kEnterTimePrompt) + " " + time + "\r\n");
  CurrentHeader.Date = Cut(date, kHeaderDateWidth);
  CurrentHeader.Time = Cut(time, kHeaderDateWidth);
  RunEntryDialogue(true);
}

void EnterMessage() {
  WriteNodeStatus("Sending a message");
  SendLine("");
  ResetEntry(false);
  StartNewMessage();
}

void SendFromReadPrompt() {
  if (CurrentUser.SecLevel < NodeConfig.SendLevel) {
    SendText("** Access too low to S)end Messages **\r\n\n");
    return;
  }
  ResetEntry(true);
  SendLine("");
  CloseBase();
  StartNewMessage();
  if (!BaseIsOpen()) OpenBase(CurrentBaseNumber);
}

}  // namespace zun
