#include "support/screen.h"

#include "pc/ansi_console.h"
#include "pc/crt.h"
#include "pc/window.h"

namespace zun {

void ResetConsole() {
  VideoReset(kLightGreyOnBlack);
  SetCursorShape(CursorShape::kUnderline);
  CrtReset();
  WindowKitReset();
  DosConsoleReset();
}

void ResetSessionConsole() {
  ResetConsole();
  CrtWindow(1, 1, 23, 80);
}

std::string ScreenText(int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len && c <= kScreenCols; ++c) s += char(ReadCell(row, c).ch);
  return s;
}

}  // namespace zun
