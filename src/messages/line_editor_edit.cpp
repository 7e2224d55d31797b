// Editor key E: part of a line replaced, the part marked by typing X under it.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

// The line number from the first three characters; 0 when they are not one.
int EditedLineNumber(const std::string& answer) {
  bool ok = false;
  long n = ParseDecimal(UpperStr(Cut(answer, 3)), &ok);
  return ok && n >= 1 ? int(n) : 0;
}

}  // namespace

void EditLine() {
  SendLine("");
  int n = EditedLineNumber(InputLine(GetPrompt(kWhichLinePrompt) + std::to_string(Entry.LineCount) +
                                     GetPrompt(kWhichLineTailPrompt)));
  if (n < 1 || n > Entry.LineCount) return;
  std::string& line = MessageLines[size_t(n)];
  SendLine("");
  SendLine(GetPrompt(kMarkHelpPrompt));
  SendLine("");
  SendLine(GetPrompt(kLineShownPrompt) + " " + line);
  // The mark's columns are the line's: from the first X to the last character typed.
  std::string mark = InputLine(GetPrompt(kMarkPrompt));
  size_t first = mark.find_first_of("Xx");
  if (first == std::string::npos) return;  // nothing marked: the line stays
  size_t begin = first < line.size() ? first : line.size();
  size_t end = mark.size() < line.size() ? mark.size() : line.size();
  std::string part = line.substr(begin, end - begin);
  SendLine("");
  std::string replacement =
      InputLine(GetPrompt(kNewTextPrompt) + part + GetPrompt(kNewTextTailPrompt));
  SendLine(GetPrompt(kEditedPrompt));
  SendLine("");
  line = Cut(line.substr(0, begin) + replacement + line.substr(end), kMessageLineWidth);
}

}  // namespace zun
