#include "useredit/editor_io.h"

#include <cstdio>

#include "pc/console_tty.h"
#include "shared/text.h"

namespace zun {

bool ReadEditorLine(std::string& line) {
  std::fflush(stdout);
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += char(c);
  }
  if (!any) return false;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  line = Cut(line, kEditorLineMax);
  return true;
}

void WriteText(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteLine(const std::string& text) {
  WriteText(text);
  std::fputc('\n', stdout);
}

void WriteLineCursorHidden(const std::string& text) {
  bool terminal = StdoutIsTerminal();
  if (terminal) WriteText("\x1b[?25l");
  WriteLine(text);
  if (terminal) WriteText("\x1b[?25h");
}

}  // namespace zun
