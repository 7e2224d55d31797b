// Menu code 5: the caller pages through file lists, one after another.
#include <string>

#include "files/files_internal.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kPendingMax = 8;
constexpr size_t kListNumberMax = 3;

// What the caller typed after the command's key, taken once.
std::string TakePendingAnswer(std::string& command_line) {
  size_t blank = command_line.find(' ');
  command_line = blank == std::string::npos ? "" : Cut(command_line.substr(blank + 1), kPendingMax);
  if (command_line.empty()) SendLine("");
  return command_line;
}

// List n shown (digits only): nothing said when there is no such list.
void ShowOneList(const std::string& n) {
  DosTextReader reader;
  if (!OpenText(reader, TextPath("FILE." + n))) return;
  long level = ReadListLevel(reader);
  CloseText(reader);
  if (CurrentUser.SecLevel < level) {
    SendText(GetPrompt(kListLevelTooLowPrompt) + "\r\n");
  } else {
    SkipLines = 1;
    ShowTextFile("FILE." + n);
    // A list drawn with ANSI codes is typed whole and swallows nothing; the skip must
    // not fall on the next file shown.
    SkipLines = 0;
  }
  if (!FrontEndMode) PauseForKey();
  LogLine("File list " + n + " read.");
}

}  // namespace

void ShowFileLists(std::string& command_line) {
  for (;;) {
    std::string answer = TakePendingAnswer(command_line);
    if (answer.empty()) answer = InputLine(GetPrompt(kShowWhichListPrompt));
    if (answer.empty()) return;
    if (answer == "?") ShowTextFile("FILE.MEN");
    std::string n = answer.substr(0, kListNumberMax);
    if (AllDigits(n)) ShowOneList(n);
  }
}

}  // namespace zun
