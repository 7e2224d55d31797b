// RUN: a command file read into the program buffer, and where its run begins.
#include <string>

#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "script/script_internal.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

// Lines beyond the 198th all land on this one, so it ends up holding the file's last
// line and line 200 stays empty.
constexpr int kLastLoadedLine = kMessageLineCount - 1;
constexpr const char* kFailedLoadMarker = "!!!";

}  // namespace

bool LoadProgram(ScriptRun& run, const std::string& name) {
  DosTextReader reader;
  if (!OpenText(reader, name)) {
    SendLine("Command file not found: " + name);
    return false;
  }
  ClearMessageLines();
  ProgramName = name;
  int count = 0;
  std::string text;
  while (ReadTextLine(reader, text)) {
    if (count < kLastLoadedLine) ++count;
    MessageLines[count] = Cut(text, kMessageLineWidth);
  }
  CloseText(reader);
  if (MessageLines[1] == kFailedLoadMarker) return false;

  run.Line = 1;  // line 1 is never run
  for (int k = 1; k <= kMessageLineCount; ++k)
    if (UpperStr(MessageLines[k]) == "START:") run.Line = k;
  return true;
}

void GoToLabel(ScriptRun& run, const std::string& label) {
  std::string wanted = UpperStr(label + ":");
  int found = 0;
  for (int k = 1; k <= kMessageLineCount; ++k)
    if (UpperStr(MessageLines[k]) == wanted) found = k;
  if (found == 0) {
    ScriptError(run, "no label " + label);
    return;
  }
  run.Line = found - 1;
}

}  // namespace zun
