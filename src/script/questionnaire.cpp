// RunQuestionnaire: name.SCP played to the caller, answers appended to name.ANS.
#include <cstdio>
#include <string>

#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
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

void WriteLocalScreen(const std::string& text) {
  // A closed console channel refuses the write: open it again and write once more.
  if (ConsoleOutputWrite(text)) return;
  ConsoleOutputOpen();
  ConsoleOutputWrite(text);
}

// Opens the answer file for appending (creating it), or stops with the run-time I/O
// error report: answers that cannot be kept must not be asked for.
DosFile OpenAnswers(const std::string& name, size_t buffer_size) {
  DosFile file = DosOpen(name, "ab");
  if (!file) RuntimeError(OpenErrorNumber());
  // One buffer for the whole block: it reaches the file in one write, so another node
  // appending to the same file never splits it.
  std::setvbuf(file, nullptr, _IOFBF, buffer_size);
  return file;
}

void AppendBlock(const std::string& name, const std::string& block) {
  DosFile file = OpenAnswers(name, block.size() + 1);
  bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
  if (!file.Close() || !written) RuntimeError(kRuntimeErrorWriteFault);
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
  OpenAnswers(answer_name, BUFSIZ).Close();  // created now, before any question

  std::string block = std::string(kSeparatorLength, '-') + "\r\n" + CurrentUser.Name + " From: " +
                      CurrentUser.From + " With a " + CurrentUser.Computer + "\r\n";
  std::string line;
  while (ReadTextLine(reader, line)) {
    line = Cut(line, kQuestionnaireLineMax);
    if (!line.empty() && line[0] == kAnswerMark) {
      block += InputLine(std::string(1, kAnswerMark)) + "\r\n";
      continue;
    }
    // Shown as written: no macros, paging or status-line upkeep.
    WriteLocalScreen(line + "\r\n");
    if (!LocalSession) {
      ComSendString(line + "\r\n");
      ComDrainOutput();
    }
  }
  CloseText(reader);
  AppendBlock(answer_name, block);
}

}  // namespace zun
