// The screen as plain text: the form of the headless screen dump, and what is left on
// the host terminal when the program hands it back.
#pragma once
#include <string>

#include "pc/video.h"

namespace zun {

// 25 lines of 80 glyphs in UTF-8, each ended by '\n'.
std::string FormatScreenText(const ScreenSnapshot& snap);
// The same without trailing blanks and without the empty lines at the bottom; lines end
// in CR LF, for a terminal in any mode.
std::string FormatScreenTextTrimmed(const ScreenSnapshot& snap);
// 25 lines of 80 attributes as two upper-case hex digits each, each ended by '\n'.
std::string FormatScreenAttributes(const ScreenSnapshot& snap);

}  // namespace zun
