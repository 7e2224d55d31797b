// Shared helpers of the console tests: a clean screen and ways to read it back.
#pragma once
#include <string>

#include "pc/ansi_console.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "pc/window.h"

namespace zun {

// Light grey on black everywhere, no windows, CRT and ANSI driver as after start-up.
inline void ResetConsole() {
  VideoReset(kLightGreyOnBlack);
  SetCursorShape(CursorShape::kUnderline);
  CrtReset();
  WindowKitReset();
  DosConsoleReset();
}

// The characters of a row from a column on (CP437 bytes).
inline std::string ScreenText(int row, int col = 1, int len = kScreenCols) {
  std::string s;
  for (int c = col; c < col + len && c <= kScreenCols; ++c) s += char(ReadCell(row, c).ch);
  return s;
}

inline void FillScreen(uint8_t ch, uint8_t attr) {
  FillRect(ScreenRect{1, 1, kScreenRows, kScreenCols}, ch, attr);
}

}  // namespace zun
