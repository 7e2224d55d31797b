// The local side of output: the console channel with its reopen-and-retry rule, and
// keeping the session clear of the two status lines.
#include <string>

#include "pc/crt.h"
#include "pc/video.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kStatusRow = 24;
constexpr int kInfoRow = 25;
constexpr int kLastSessionRow = 23;

}  // namespace

void WriteLocal(const std::string& text) {
  // A closed console channel refuses the write: open it again and write once more.
  if (ConsoleOutputWrite(text)) return;
  ConsoleOutputOpen();
  ConsoleOutputWrite(text);
}

void ProtectStatusLines() {
  int row = CursorRow();
  if (row != kStatusRow && row != kInfoRow) return;
  // Written on the session window's channel, each empty line scrolls the window once.
  WriteLocal(row == kStatusRow ? "\r\n" : "\r\n\r\n");
  SetCursorPosition(kLastSessionRow, 1);
  RefreshStatusLines();
}

}  // namespace zun
