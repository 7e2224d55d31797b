// RunQuestionnaire: name.SCP played to the caller, answers appended to name.ANS as
// they are given, under a lock that keeps other nodes' blocks out until the last one.
#include <cstdio>
#include <string>

#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "pc/idle.h"
#include "pc/region_lock.h"
#include "pc/runtime_error.h"
#include "script/script.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kQuestionnaireLineMax = 78;
constexpr char kAnswerMark = '>';
constexpr int kSeparatorLength = 75;

// Opens the answer file for appending (creating it), or stops with the run-time I/O
// error report: answers that cannot be kept must not be asked for.
DosFile OpenAnswers(const std::string& name) {
  DosFile file = DosOpen(name, "ab");
  if (!file) RuntimeError(OpenErrorNumber());
  return file;
}

// Each line reaches the file as it is given, so a call ended in the middle (carrier,
// time, the sysop's keys) keeps the answers given so far.
void AppendLine(FILE* file, const std::string& text) {
  std::string line = text + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0)
    RuntimeError(kRuntimeErrorWriteFault);
}

// A line of the questionnaire as written: no macros, paging or status-line upkeep.
void ShowAsWritten(const std::string& line) {
  WriteLocal(line + "\r\n");
  if (!LocalSession) {
    ComSendString(line + "\r\n");
    ComDrainOutput();
  }
}

// The answer file is this caller's from the separator to the last answer, so another
// node's block never comes between the lines. Every node locks the same first byte,
// which works as a mutex whatever the file holds. A caller who finds another node
// answering waits, told so, while the line and the clock are watched as usual.
RegionLock TakeAnswerFile(FILE* file) {
  RegionLock lock;
  if (lock.TryTake(file, 0, 1, RegionLockKind::Write)) return lock;
  ShowAsWritten("Another caller is answering these questions.  One moment, please...");
  while (!lock.TryTake(file, 0, 1, RegionLockKind::Write)) {
    CheckCarrier();
    MarkActivity();  // waiting for another caller is not this caller's idleness
    CheckTimeLeft();
    IdleWait(MsToNextSecond());
  }
  return lock;
}

}  // namespace

void RunQuestionnaire(const std::string& name) {
  std::string script_name = name + ".SCP";
  std::string answer_name = name + ".ANS";
  DosTextReader reader;
  if (!OpenText(reader, script_name)) {
    LogLine("Questionnaire not found: " + script_name);
    return;
  }
  DosFile answers = OpenAnswers(answer_name);
  RegionLock lock = TakeAnswerFile(answers);
  AppendLine(answers, std::string(kSeparatorLength, '-'));
  AppendLine(answers, CurrentUser.Name + " From: " + CurrentUser.From + " With a " + CurrentUser.Computer);
  std::string line;
  while (ReadTextLine(reader, line)) {
    line = Cut(line, kQuestionnaireLineMax);
    if (!line.empty() && line[0] == kAnswerMark)
      AppendLine(answers, InputLine(std::string(1, kAnswerMark)));
    else
      ShowAsWritten(line);
  }
  CloseText(reader);
  lock.Release();
  if (!answers.Close()) RuntimeError(kRuntimeErrorWriteFault);
}

}  // namespace zun
