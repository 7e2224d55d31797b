// A command file (*.CMD) loaded as RUN loads it and run by the interpreter's own line
// splitting, keyword table and statements, limited to those that need no caller: the
// ones that assign, compare, jump, end, log and load. A small number of steps, since a
// program may loop on purpose, and the files written as they are (no sync).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "menus/menus.h"
#include "messages/message_base.h"
#include "node/node_state.h"
#include "pc/dosfs.h"
#include "script/script_internal.h"
#include "users/users.h"

using namespace zun;

namespace {

constexpr int kMaxSteps = 600;
constexpr const char* kProgram = "FUZZ.CMD";
constexpr const char* kLog = "FUZZ.LOG";

bool RunsWithoutCaller(const ScriptLine& line) {
  static const std::set<std::string> kPure = {"LET", "IF", "GOTO", "END", "AUD", "NULM"};
  if (kPure.count(line.keyword)) return true;
  // RUN of a file the program's own directory holds; a missing one would talk to the
  // caller.
  return line.keyword == "RUN" && IsPlainFileName(line.operand) &&
         DosFileExists(line.operand);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory scratch;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteScratchFile(kProgram, bytes);
  OpenActivityLog(kLog);
  CurrentUser = UserRecord{};

  ScriptRun run;
  if (LoadProgram(run, kProgram)) {
    for (int step = 0; step < kMaxSteps && !run.Ended; ++step) {
      do {
        ++run.Line;
      } while (run.Line <= kMessageLineCount && MessageLines[run.Line].empty());
      if (run.Line > kMessageLineCount) break;
      FuzzCheck(run.Line >= 1, "the program counter went before line 1");
      ScriptLine line = SplitScriptLine(MessageLines[run.Line]);
      FuzzCheck(line.operand.size() <= 80, "operand longer than 80");
      StatementRoutine statement = FindStatement(line.keyword);
      if (statement && RunsWithoutCaller(line)) statement(run, line.operand);
    }
    for (size_t k = 1; k < run.Variables.size(); ++k)
      FuzzCheck(run.Variables[k].size() <= 80, "a variable longer than 80");
  }
  CloseLog();
  DosDelete(kLog);
  return 0;
}
