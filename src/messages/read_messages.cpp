// Menu code 11, the read prompt: one pass per answer. A pass works out the default
// answer (the next message in the direction, or "Quit" / the next base of the
// conference list at the end of the base), asks, and either runs a command or reads a
// message, passing over killed messages, other callers' private ones and, in a scan,
// everything not to or from the caller.
#include <climits>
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

ReadLoopState ReadLoop;

namespace {

int64_t Current() { return ReadPrompt.Current; }

// The next message in the direction lies beyond the base.
bool AtEndOfBase() {
  char d = ReadLoop.Direction;
  return (d == '+' && Current() + 1 > ReadLoop.Highest) ||
         (d == '-' && Current() - 1 < int64_t(PackOffset) + 1);
}

std::string Continuation() { return "C " + std::to_string(ConferenceCursorBase()); }

// The prompt with its default, and the caller's answer.
std::string AskAtPrompt() {
  // What was read ahead is older than anything the caller decides at the prompt.
  DropHeadersAhead();
  if (ReadLoop.Direction == 'Y') SendText("\r\n");
  if (HasSwitch("/MU")) CheckNodeMessages();
  if (ReadLoop.Direction == 'Y' && Current() + 1 > ReadLoop.Highest) ReadLoop.Direction = '+';
  std::string shown_default;
  if (AtEndOfBase()) {
    shown_default = ConferenceRoundOver() ? "Quit: " : "\"" + Continuation() + "\": ";
  } else {
    int64_t next = ReadLoop.Direction == '-' ? Current() - 1 : Current() + 1;
    shown_default = std::to_string(next) + "[" + ReadLoop.Direction + "]: ";
  }
  SendText(GetPrompt(kRangePrompt) + std::to_string(int64_t(PackOffset) + 1) + "-" +
           std::to_string(ReadLoop.Highest) + GetPrompt(kReadPrompt) + " " + shown_default);
  std::string answer = InputLine("");
  if ((ReadLoop.Direction == 'Y' && answer.empty()) || UpperStr(answer) == "Y")
    SendText("\rScanning (any key to abort)    ");
  return answer;
}

// The answer of this pass, asked for or (after a message passed over)
// taken as empty.
std::string NextAnswer() {
  ReadLoop.Highest = HighestMessage();
  // Passing over stops at the end of the base, so the caller is asked there; a scan
  // reaching the end stops too, and a backward walk stops at the first message that
  // exists (the pack offset counted), not only at message 1.
  bool scan_at_end = ReadLoop.Direction == 'Y' && Current() + 1 > ReadLoop.Highest;
  if (ReadLoop.StepOn && (AtEndOfBase() || scan_at_end)) ReadLoop.StepOn = false;
  std::string answer;
  if (!ReadLoop.StepOn) answer = AskAtPrompt();
  if (AtEndOfBase() && answer.empty()) {
    if (ConferenceRoundOver()) {
      answer = "Q";
    } else {
      answer = "C " + std::to_string(NextConference());
    }
  }
  return answer;
}

// A trailing direction sign (+, -, Y) taken off the answer, and Q.
void TakeDirection(std::string& answer) {
  if (!answer.empty()) {
    char last = answer.back();
    if (last == '+' || last == '-' || last == 'Y' || last == 'y') {
      ReadLoop.Direction = last == 'y' ? 'Y' : last;
      answer.pop_back();
    }
  }
  ReadLoop.StepOn = false;
  if (UpperStr(answer) == "Q") ReadLoop.Quit = true;
}

// The message to read for this answer; false when nothing is to be read.
bool ChooseMessage(const std::string& answer, bool& by_number) {
  by_number = false;
  bool ok = false;
  long typed = answer.empty() ? 0 : ParseDecimal(answer, &ok);
  if (ok && typed > 0) {
    ReadPrompt.Current = typed > INT32_MAX ? INT32_MAX : int32_t(typed);
    by_number = true;
  } else if (answer.empty()) {
    int64_t next = ReadLoop.Direction == '-' ? Current() - 1 : Current() + 1;
    ReadPrompt.Current = int32_t(next < INT32_MIN ? INT32_MIN : next > INT32_MAX ? INT32_MAX : next);
  }
  ReadLoop.HeaderIsCurrent = false;
  if (Current() > ReadLoop.Highest || ReadLoop.Quit) return false;
  if (Current() < int64_t(PackOffset) + 1) ReadPrompt.Current = PackOffset + 1;
  if (Current() < 1) ReadPrompt.Current = 1;
  // An empty base has no first message to fall back on.
  return Current() <= ReadLoop.Highest;
}

void SendTurningMark() {
  SendPlainText(ReadPrompt.Current % 2 != 0 ? "\b\b\b\\/\\" : "\b\b\b/\\/");
}

void BlankScanLine() { SendText("\r" + Blanks(33) + "\r"); }

// The reading of one message: shown or passed over. A scan looks at the header alone
// first (most messages are passed over) and reads the lines only of one it shows; a
// waiting key ends the scan after the message it arrived at was passed over or shown.
void ReadOne(bool by_number) {
  bool scanning = ReadLoop.Direction == 'Y';
  if (scanning)
    ReadHeaderAhead(ReadPrompt.Current);
  else
    ReadMessage(ReadPrompt.Current);
  // A header without its lines is not the message in memory: commands read it again.
  ReadLoop.HeaderIsCurrent = !scanning;
  ReadLoop.LastMessageRead = ReadPrompt.Current;
  bool step_on = false;
  ReadPrompt.Hidden = !CallerMayRead();
  if (CurrentHeader.Status == kStatusKilled) {
    step_on = true;
    if (by_number) SendLine("That message has been killed.\r\n");
  } else if (ReadPrompt.Hidden) {
    step_on = true;
    if (by_number) SendLine("That message is private.");
  }
  if (scanning) {
    if (!CallersOwnMessage()) step_on = true;
    if (TakeWaitingKey()) {
      ReadLoop.Direction = '+';
      BlankScanLine();
    }
  }
  if (step_on) {
    if (ReadLoop.Direction == 'Y') SendTurningMark();
  } else {
    if (ReadLoop.Direction == 'Y') BlankScanLine();
    if (scanning) {
      ReadMessage(ReadPrompt.Current);
      ReadLoop.HeaderIsCurrent = true;
    }
    ShowMessage();
    ReadPrompt.Shown = true;
  }
  ReadLoop.StepOn = step_on;
}

// One answer: header edits and commands first, then a number or a direction read.
void ProcessAnswer(std::string answer) {
  if (UpperStr(answer) == "E" && !EditHeader(answer)) return;
  if (IsReadCommand(UpperStr(answer)) && !RunReadCommand(answer)) return;
  TakeDirection(answer);
  std::string upper = UpperStr(answer);
  if (upper == "R" || upper == "RE" || upper == "RR" || upper == "S") {
    AnswerFromReadPrompt(upper);
    return;
  }
  bool by_number = false;
  if (ChooseMessage(answer, by_number)) ReadOne(by_number);
}

}  // namespace

// LastRead never points past the highest message: a number typed beyond it would
// otherwise mark messages not yet written as read.
int32_t LastReadToKeep() {
  int32_t highest = HighestMessage();
  return ReadPrompt.Current > highest ? highest : ReadPrompt.Current;
}

bool CallersOwnMessage() {
  return CurrentHeader.To == CurrentUser.Name || CurrentHeader.From == CurrentUser.Name;
}

bool CallerMayRead() {
  if (CurrentHeader.Status == kStatusKilled) return false;
  if (!IsPrivateStatus(CurrentHeader.Status) || CallersOwnMessage()) return true;
  return CurrentUser.SecLevel >= NodeConfig.SysopLevel;
}

bool CurrentMessageInMemory() {
  if (ReadLoop.HeaderIsCurrent) return true;
  int64_t first = int64_t(PackOffset) + 1;
  if (Current() < first || Current() < 1 || Current() > HighestMessage()) return false;
  ReadMessage(ReadPrompt.Current);
  ReadLoop.HeaderIsCurrent = true;
  ReadPrompt.Hidden = !CallerMayRead();
  return true;
}

void BeginReadingBase() {
  ReadPrompt.Shown = false;
  ReadPrompt.Hidden = false;
  ReadLoop.StepOn = false;
  ReadLoop.HeaderIsCurrent = false;
  ReadLoop.LastMessageRead = 0;
  ReadPrompt.Current = ReadLastRead(CurrentBaseNumber);
  LogLine("Messages read in base " + CurrentBaseName + ".");
  OpenBase(CurrentBaseNumber);
}

void ReadMessages() {
  SendLine("");
  ReadLoop = ReadLoopState{};
  ReadPrompt = ReadPromptState{};
  StartConferenceRound(CurrentBaseNumber);
  BeginReadingBase();
  ReadPrompt.Active = true;
  while (!ReadLoop.Quit) ProcessAnswer(NextAnswer());
  int32_t keep = LastReadToKeep();
  CloseBase();
  WriteLastRead(CurrentBaseNumber, keep);
  ReadPrompt.Active = false;
}

}  // namespace zun
