// The local screen in a known state, and read back.
#pragma once
#include <string>

#include "pc/video.h"

namespace zun {

// Light grey on black everywhere, an underline cursor, no windows, the CRT channel and
// the ANSI driver as after start-up.
void ResetConsole();
// As ResetConsole, with the CRT channel in the session window above the status lines.
void ResetSessionConsole();
// The characters of a screen row from a column on (CP437 bytes).
std::string ScreenText(int row, int col = 1, int len = kScreenCols);

}  // namespace zun
