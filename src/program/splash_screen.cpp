#include "program/startup.h"

#include <string>

#include "pc/video.h"

namespace zun {
namespace {

// "ZUN" in block letters; '#' is a full block (DBh), '^' an upper half (DFh),
// '_' a lower half (DCh).
const char* const kLetters[] = {
    "#########  ###     ###  ####     ###",
    "^^^^^###   ###     ###  #####    ###",
    "    ###    ###     ###  ### ##   ###",
    "   ###     ###     ###  ###  ##  ###",
    "  ###      ###     ###  ###   ## ###",
    " ###       ###_   _###  ###    #####",
    "#########   ^#######^   ###     ####",
};

std::string ToBlocks(const char* row) {
  std::string out;
  for (const char* p = row; *p; ++p) {
    switch (*p) {
      case '#': out += char(0xDB); break;
      case '^': out += char(0xDF); break;
      case '_': out += char(0xDC); break;
      default: out += ' '; break;
    }
  }
  return out;
}

void Centre(int row, const std::string& text, uint8_t attr) {
  int col = 41 - int(text.size()) / 2;
  WriteDirect(row, col < 1 ? 1 : col, text, attr);
}

}  // namespace

void ShowSplashScreen() {
  const uint8_t grey_on_blue = MakeAttribute(7, 1);
  const uint8_t bright_on_blue = MakeAttribute(15, 1);
  FillRect({1, 1, 25, 80}, ' ', grey_on_blue);
  const int rows = int(sizeof kLetters / sizeof kLetters[0]);
  for (int i = 0; i < rows; ++i) Centre(6 + i, ToBlocks(kLetters[i]), bright_on_blue);
  std::string rule(50, char(0xCD));
  Centre(15, rule, grey_on_blue);
  Centre(16, "ZUN-PC Bulletin Board System", bright_on_blue);
  Centre(17, "Version 2.0", grey_on_blue);
  Centre(18, rule, grey_on_blue);
}

}  // namespace zun
