// RunQuestionnaire: name.SCP played to the caller, its answers appended to name.ANS as
// one block, also when the call ends in the middle.
#include <cstdio>
#include <optional>
#include <string>

#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "pc/exit.h"
#include "pc/region_lock.h"
#include "pc/runtime_error.h"
#include "script/script.h"
#include "serial/serial.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kQuestionnaireLineMax = 78;
constexpr char kAnswerMark = '>';
constexpr int kSeparatorLength = 75;

// The answers given so far as the block they become in the answer file. It is written
// in one piece when the questionnaire ends, or by the program's exit when the call ends
// before that (carrier, time, idleness, the sysop's keys, an event): nothing given is
// lost, and no caller waits for another node's caller to finish.
struct PendingAnswers {
  std::string file_name;
  std::string block;
};
PendingAnswers pending;

// Appends the block under a lock that every node takes on the same first byte, so two
// blocks never mix; a block that cannot be written whole is cut off again.
bool WriteBlock(const std::string& file_name, const std::string& block) {
  DosFile file = DosOpen(file_name, "ab");
  if (!file) return false;
  RegionLock lock(file, 0, 1, RegionLockKind::kWrite);
  std::optional<long> size = FileSize(file);
  bool ok = size && std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
            std::fflush(file) == 0;
  if (!ok && size) TruncateFile(file, *size);
  lock.Release();
  return file.Close() && ok;
}

void WritePendingAtExit() {
  if (pending.block.empty()) return;
  WriteBlock(pending.file_name, pending.block);
  pending.block.clear();
}

void AddLine(const std::string& text) { pending.block += text + "\r\n"; }

// A line of the questionnaire as written: no macros, paging or status-line upkeep.
void ShowAsWritten(const std::string& line) {
  WriteLocal(line + "\r\n");
  if (!LocalSession) {
    ComSendString(line + "\r\n");
    ComDrainOutput();
  }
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
  // Answers that cannot be kept must not be asked for.
  if (DosFile answers = DosOpen(answer_name, "ab"); !answers) RuntimeError(OpenErrorNumber());
  static bool hooked = false;
  if (!hooked) AtProgramExit(WritePendingAtExit);
  hooked = true;
  pending.file_name = answer_name;
  pending.block.clear();
  AddLine(std::string(kSeparatorLength, '-'));
  AddLine(CleanCallerText(CurrentUser.Name + " From: " + CurrentUser.From + " With a " + CurrentUser.Computer));
  std::string line;
  while (ReadTextLine(reader, line)) {
    line = Cut(line, kQuestionnaireLineMax);
    // The sysop reads the answers in a terminal: cleaned as every caller's text is.
    if (!line.empty() && line[0] == kAnswerMark)
      AddLine(CleanCallerText(InputLine(std::string(1, kAnswerMark))));
    else
      ShowAsWritten(line);
  }
  CloseText(reader);
  std::string block = std::move(pending.block);
  pending.block.clear();
  if (!WriteBlock(answer_name, block)) EndCallOnWriteFault("Your answers");
}

}  // namespace zun
