// Shared by the files of the script subsystem; not part of its contract.
#pragma once
#include <array>
#include <set>
#include <string>
#include <utility>

#include "script/script.h"

namespace zun {

// One run of RunCommandFile: its variables and program counter. The program itself is
// the node's shared line buffer (MessageLines).
struct ScriptRun {
  std::array<std::string, kScriptVariableCount + 1> Variables;  // index 0 unused
  int Line = 0;  // the line being run, 1..200; 0 before the first
  bool Ended = false;
  // Lines (file, line number) already reported as script errors in this run.
  std::set<std::pair<std::string, int>> Reported;
};

// The command file whose lines the buffer holds, for script error reports.
extern std::string ProgramName;

// Logs "Script error in <file> line <n>: <what>", once per line and run.
void ScriptError(ScriptRun& run, const std::string& what);

// The number after an item's first character ("%3" -> 3, "!12" -> 12); 0 when that is
// not a number.
long ItemNumber(const std::string& item);
// Variable n, or null (and a script error) when n is not 1..23.
std::string* ScriptVariable(ScriptRun& run, long n);
// True when n is 1..15; otherwise a script error.
bool UserFieldInRange(ScriptRun& run, long n);
// User field n of CurrentUser as text (numbers in decimal, the password unscrambled).
// False for field 10, which holds nothing, and (with a script error) for n outside 1..15.
bool ReadUserField(ScriptRun& run, long n, std::string* value);
// Stores the text in user field n, cut to its width (numbers from decimal text, the
// password upper-cased and scrambled). Field 10 and, with a script error, numbers
// outside 1..15 change nothing.
void WriteUserField(ScriptRun& run, long n, const std::string& value);
// NULM: the defaults of a new caller in CurrentUser (not written to the file).
void SetNewCallerDefaults();

// RUN: loads the file into the buffer and sets the line to start from. False (the run
// ends) when it cannot be opened, with the message to the caller, or when its first
// line is the failed-load marker "!!!".
bool LoadProgram(ScriptRun& run, const std::string& name);
// GOTO: the line before the last line that is label + ":" (ignoring case), so the label
// line runs next; a missing label is a script error and the run goes on.
void GoToLabel(ScriptRun& run, const std::string& label);

// Statement routines, by keyword; null for a keyword that is no statement.
using StatementRoutine = void (*)(ScriptRun& run, const std::string& operand);
StatementRoutine FindStatement(const std::string& keyword);
void LetStatement(ScriptRun& run, const std::string& operand);
void IfStatement(ScriptRun& run, const std::string& operand);

// A program line split at its first blank: the upper-cased keyword and the operand;
// a line without a blank is its own keyword, as written, with an empty operand.
struct ScriptLine {
  std::string keyword;
  std::string operand;
};
ScriptLine SplitScriptLine(const std::string& line);

}  // namespace zun
