// RunCommandFile: the interpreter's loop over the program buffer, and the menu's "*"
// line.
#include <string>

#include "messages/message_base.h"
#include "node/node.h"
#include "script/script.h"
#include "script/script_internal.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {

std::string ProgramName;

namespace {

constexpr size_t kOperandMax = 80;

int nesting = 0;

// The next non-empty line after the current one; false at the end of the buffer.
bool AdvanceToNextLine(ScriptRun& run) {
  do {
    ++run.Line;
  } while (run.Line <= kMessageLineCount && MessageLines[run.Line].empty());
  return run.Line <= kMessageLineCount;
}

// A program whose line 1 is first_line, run from line 0. Lines loaded by a RUN replace
// it; a run started meanwhile (a menu loaded by MENU naming a command file) loads its
// own lines, and this run goes on in those at its own line number.
void RunProgram(const std::string& first_line, const std::string& name) {
  if (nesting >= kScriptNestingMax) {
    LogLine("Script error in " + name + ": command files nested too deeply");
    return;
  }
  ++nesting;
  ScriptRun run;
  ClearMessageLines();
  MessageLines[1] = Cut(first_line, kMessageLineWidth);
  ProgramName = name;
  while (!run.Ended && AdvanceToNextLine(run)) {
    int at = run.Line;
    ScriptLine line = SplitScriptLine(MessageLines[run.Line]);
    if (StatementRoutine statement = FindStatement(line.keyword)) statement(run, line.operand);
    // A jump back may loop without a word to the caller ("A:" / "GOTO A"): the carrier
    // and the caller's minutes are watched there as at any prompt, so a caller who has
    // gone or whose time is up does not leave the node running the loop for ever.
    if (run.Line < at) {
      CheckCarrier();
      CheckTimeLeft();
    }
  }
  --nesting;
}

}  // namespace

ScriptLine SplitScriptLine(const std::string& text) {
  ScriptLine line;
  size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    line.keyword = text;  // not upper-cased: a statement without operand is written in capitals
  } else {
    line.keyword = UpperStr(text.substr(0, blank));
    line.operand = Cut(text.substr(blank + 1), kOperandMax);
  }
  if (line.operand == line.keyword) line.operand.clear();
  return line;
}

void RunCommandFile(const std::string& name) { RunProgram("RUN " + name, name); }

void RunMenuScript(const std::string& line, const std::string& menu_name) {
  if (TrimRight(line).empty()) return;  // a bare "*" names nothing to run
  if (FindStatement(SplitScriptLine(line).keyword))
    RunProgram(line, menu_name);
  else
    RunCommandFile(line);
}

}  // namespace zun
