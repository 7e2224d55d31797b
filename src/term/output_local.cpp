// The local side of output: the console channel with its reopen-and-retry rule, and
// keeping the session clear of the two status lines.
#include <string>

#include "pc/crt.h"
#include "pc/video.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {

void WriteLocal(const std::string& text) {
  // A closed console channel refuses the write: open it again and write once more.
  if (ConsoleOutputWrite(text)) return;
  ConsoleOutputOpen();
  ConsoleOutputWrite(text);
}

bool ScrollOffStatusLines(bool info_row_too) {
  int row = CursorRow();
  if (row != kStatusRow && !(info_row_too && row == kInfoRow)) return false;
  // Written on the session window's channel, each empty line scrolls the window once.
  WriteLocal(row == kStatusRow ? "\r\n" : "\r\n\r\n");
  SetCursorPosition(kLastSessionRow, 1);
  return true;
}

void ProtectStatusLines() {
  if (ScrollOffStatusLines(true)) RefreshStatusLines();
}

}  // namespace zun
