// COMMAND.COM: reading the command tail and running what it names.
#include "pc/command_com.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "pc/ansi_console.h"
#include "pc/child_bridge.h"
#include "pc/command_com_internal.h"
#include "pc/console.h"
#include "pc/dosfs.h"

namespace zun {
namespace {

constexpr const char* kShell = "/bin/sh";
constexpr int kDosErrorGeneralFailure = 31;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsWithBat(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == ".BAT";
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

// Quoted for /bin/sh, so a name is only ever a name.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

bool IsRegularHostFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host file a program word names: a DOS path, a host path, or a name in the
// current directory in any case. Empty when there is no such file.
std::string LocateProgram(const std::string& word) {
  if (IsDosPathWord(word)) {
    std::string host = HostPath(word);
    return IsRegularHostFile(host) ? host : "";
  }
  if (word.find('/') != std::string::npos) return IsRegularHostFile(word) ? word : "";
  std::string found = FindInCurrentDirectory(word);
  return found.empty() ? "" : "./" + found;
}

// A batch file written on DOS ends its lines in CR LF (and maybe a Ctrl-Z): the shell
// would take each CR as part of the line's last word ("$3" + CR names no file). Such a
// file is read as DOS text and its lines given to the shell; any other runs as it is.
constexpr size_t kLargestDosBatchBytes = 100000;  // well inside one argument's limit

bool ReadDosBatch(const std::string& script, std::string* lines) {
  DosFile f(std::fopen(script.c_str(), "rb"));
  if (!f) return false;
  std::string bytes(kLargestDosBatchBytes + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  if (bytes.size() > kLargestDosBatchBytes) return false;
  if (bytes.find('\r') == std::string::npos && bytes.find('\x1a') == std::string::npos) return false;
  std::rewind(f);
  DosTextReader reader;
  StartText(reader, std::move(f));
  lines->clear();
  std::string line;
  while (ReadTextLine(reader, line)) *lines += line + "\n";
  return !TextReadFailed(reader);
}

CommandPlan BatchPlan(const std::string& script, const std::vector<std::string>& words) {
  CommandPlan plan;
  plan.kind = CommandKind::kBatch;
  std::string dos_lines;
  if (ReadDosBatch(script, &dos_lines))
    plan.argv = {kShell, "-c", dos_lines, script};  // the script's name stays $0
  else
    plan.argv = {kShell, script};
  for (size_t i = 1; i < words.size(); ++i)
    plan.argv.push_back(IsDosPathWord(words[i]) ? HostPath(words[i]) : words[i]);
  return plan;
}

CommandPlan InteractivePlan() {
  CommandPlan plan;
  plan.kind = CommandKind::kInteractive;
  const char* shell = std::getenv("SHELL");
  plan.argv = {shell && *shell ? shell : kShell};
  return plan;
}

CommandComResult RunOnTerminal(const std::vector<std::string>& argv) {
  ConsoleSuspend();
  ChildProcess child;
  CommandComResult result;
  int error = 0;
  if (StartChild(argv, ChildStdio::kHostTerminal, child, &error))
    result.exit_code = WaitForChild(child);
  else
    result.dos_error = DosErrorNumber(error, kDosErrorGeneralFailure);
  ConsoleResume();
  return result;
}

CommandComResult RunOnLine(const std::vector<std::string>& argv, ChildLine line, bool show_output) {
  // The program's output and its stderr show on the local screen through CON.
  auto show = [](const std::string& bytes) { DosConsoleWrite(bytes); };
  if (show_output) line.show = show;
  line.show_errors = show;
  ChildProcess child;
  CommandComResult result;
  int error = 0;
  if (StartChild(argv, ChildStdio::kLine, child, &error))
    result.exit_code = BridgeChild(child, line);
  else
    result.dos_error = DosErrorNumber(error, kDosErrorGeneralFailure);
  return result;
}

}  // namespace

std::vector<std::string> SplitCommandWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool IsDosPathWord(const std::string& word) {
  bool drive = word.size() >= 2 && word[1] == ':' &&
               ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
  return drive || word.find('\\') != std::string::npos;
}

CommandPlan PlanCommand(const std::string& tail) {
  size_t at = 0;
  while (at < tail.size() && IsBlank(tail[at])) ++at;
  // Without /C the interpreter stays, as an interactive shell, whatever else follows.
  if (tail.size() < at + 2 || tail[at] != '/' || (tail[at + 1] != 'C' && tail[at + 1] != 'c'))
    return InteractivePlan();
  std::string line = tail.substr(at + 2);
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  std::vector<std::string> words = SplitCommandWords(line);
  CommandPlan plan;
  if (words.empty()) return plan;

  const std::string& first = words[0];
  if (Upper(first) == "COPY") {
    plan.kind = CommandKind::kCopy;
    plan.argv.assign(words.begin() + 1, words.end());
    return plan;
  }
  std::string program = LocateProgram(first);
  if (!program.empty() && EndsWithBat(program)) return BatchPlan(program, words);
  if (program.empty() && !HasExtension(first)) {
    std::string batch = LocateProgram(first + ".BAT");
    if (!batch.empty()) return BatchPlan(batch, words);
  }
  if (program.empty() && EndsWithBat(first)) {
    plan.kind = CommandKind::kNotFound;
    return plan;
  }
  // The rest of the line goes to the shell as the sysop wrote it; only a program
  // found here (or named by a DOS path) is put in its place.
  size_t first_end = line.find(first) + first.size();
  std::string head = first;
  if (!program.empty()) head = ShellQuote(program);
  else if (IsDosPathWord(first)) head = ShellQuote(HostPath(first));
  plan.kind = CommandKind::kShellLine;
  plan.argv = {kShell, "-c", head + line.substr(first_end)};
  return plan;
}

void InterpreterMessage(const std::string& text) { DosConsoleWrite(text); }

CommandComResult RunCommandCom(const std::string& tail, ChildIo io) {
  CommandPlan plan = PlanCommand(tail);
  switch (plan.kind) {
    case CommandKind::kNothing:
      return {};
    case CommandKind::kNotFound:
      InterpreterMessage("Bad command or file name\r\n");
      return {0, 127};
    case CommandKind::kCopy:
      return {0, DosCopy(plan.argv)};
    case CommandKind::kInteractive:
      // A shell is the sysop's, at the console: never a caller's.
      return RunOnTerminal(plan.argv);
    case CommandKind::kBatch:
    case CommandKind::kShellLine:
      break;
  }
  return io.line ? RunOnLine(plan.argv, *io.line, io.show_output) : RunOnTerminal(plan.argv);
}

}  // namespace zun
