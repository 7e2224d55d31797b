// Shared helpers of the console tests: the console's parts, a clean screen and ways
// to read it back.
#pragma once
#include <string>

#include "pc/ansi_console.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "pc/window.h"
#include "support/screen.h"

namespace zun {

inline void FillScreen(uint8_t ch, uint8_t attr) {
  FillRect(ScreenRect{1, 1, kScreenRows, kScreenCols}, ch, attr);
}

}  // namespace zun
