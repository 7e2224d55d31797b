// The read prompt's commands: K kills, T follows a reply to the message it answers,
// M and N memorise and restore a number, C moves to another base, ? and H show help.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "messages/read_prompt.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

std::string CurrentText() { return std::to_string(ReadPrompt.Current); }

void SendNotice(const std::string& text) { SendText(GetPrompt(kReadNoticePrompt) + text + "\r\n"); }

void KillMessage() {
  if (!CurrentMessageInMemory()) return;
  if (!CallersOwnMessage() && CurrentUser.SecLevel < NodeConfig.SysopLevel) return;
  std::string answer = InputLine(GetPrompt(kKillPrompt) + " " + CurrentText() + GetPrompt(kKillQuestionEndPrompt));
  SendLine("");
  if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) return;
  CurrentHeader.Status = kStatusKilled;
  RewriteHeader(ReadPrompt.Current);
  ReadPrompt.Hidden = true;
}

// True when the message answers another: the answer becomes that one's number.
bool TraceOriginal(std::string& answer) {
  MemorisedMessage = ReadPrompt.Current;
  SendLine("");
  SendNotice("Message " + CurrentText() + " memorized.  Use N to return.");
  SendNotice("Locating original message...");
  int32_t original = CurrentMessageInMemory() ? CurrentHeader.ReplyTo : 0;
  if (original == 0) {
    SendLine("");
    return false;
  }
  answer = std::to_string(original);
  return true;
}

void MemoriseMessage() {
  MemorisedMessage = ReadPrompt.Current;
  SendNotice("Message " + CurrentText() + " memorized.  Use N to return.");
  SendLine("");
}

// Without a memorised number there is nothing to restore and nothing is said.
void RestoreMessage() {
  if (MemorisedMessage == 0) return;
  ReadPrompt.Current = MemorisedMessage;
  ReadLoop.HeaderIsCurrent = false;
  SendNotice("Memorized message " + CurrentText() + " restored.");
  SendLine("");
}

void ChangeBase(const std::string& answer) {
  // Taken while the base is open: a closed base has no highest message to hold it to.
  int32_t keep = LastReadToKeep();
  CloseBase();
  WriteLastRead(CurrentBaseNumber, keep);
  SelectBaseQuiet(answer);
  ReadLoop.Direction = '+';
  BeginReadingBase();
  SendText("\r\n");
}

}  // namespace

bool IsReadCommand(const std::string& upper) {
  return upper == "K" || upper == "T" || upper == "M" || upper == "N" || upper == "?" ||
         upper == "H" || (!upper.empty() && upper[0] == 'C');
}

bool RunReadCommand(std::string& answer) {
  std::string upper = UpperStr(answer);
  if (upper == "K") {
    KillMessage();
  } else if (upper == "T") {
    return TraceOriginal(answer);
  } else if (upper == "M") {
    MemoriseMessage();
  } else if (upper == "N") {
    RestoreMessage();
  } else if (upper == "?") {
    ShowTextFile("R1.HLP");
  } else if (upper == "H") {
    ShowTextFile("R2.HLP");
  } else {
    ChangeBase(answer);
  }
  return false;
}

}  // namespace zun
