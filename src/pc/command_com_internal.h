// Shared by COMMAND.COM's files; not part of the platform's contract.
#pragma once
#include <string>
#include <vector>

namespace zun {

enum class CommandKind {
  kNothing,      // "/C" and nothing after it
  kInteractive,  // no "/C": the interactive shell
  kBatch,        // a .BAT file: argv is /bin/sh, the script, its arguments
  kShellLine,    // any other line: argv is /bin/sh -c line
  kCopy,         // the built-in COPY: argv holds its arguments
  kNotFound,     // a batch file that is not there
};

struct CommandPlan {
  CommandKind kind = CommandKind::kNothing;
  std::vector<std::string> argv;
};

// What the command tail asks for, with names looked up and DOS paths made host paths.
CommandPlan PlanCommand(const std::string& tail);

// The words of a command line: runs of characters between blanks and tabs.
std::vector<std::string> SplitCommandWords(const std::string& line);
// A drive letter ("A:") at its start or a backslash anywhere.
bool IsDosPathWord(const std::string& word);
// The entry of the current directory named so, in any case, that is a regular file;
// empty when there is none.
std::string FindInCurrentDirectory(const std::string& name);

// COPY source [target]; its exit code (0 when the file was copied).
int DosCopy(const std::vector<std::string>& args);

// The interpreter's own words, onto the local screen through CON.
void InterpreterMessage(const std::string& text);

}  // namespace zun
