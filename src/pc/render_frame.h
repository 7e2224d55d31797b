// Drawing the screen on an ANSI/xterm host terminal: the bytes that bring what the
// terminal shows up to date with video memory, touching only the cells that changed.
// CP437 becomes UTF-8; an attribute becomes one of 16 foreground and 8 background
// colours, blinking shown as a bright background.
#pragma once
#include <string>

#include "pc/video.h"

namespace zun {

// What the host terminal shows now, as far as the frames sent so far made it.
struct TerminalView {
  bool valid = false;  // false: unknown, the next frame draws every cell
  VideoCell cells[kScreenRows][kScreenCols];
  int cursor_row = 0, cursor_col = 0;
  bool cursor_visible = false;
  int sgr_attr = -1;  // the colours selected last; -1 unknown
};

// The SGR sequence selecting the attribute's colours.
std::string AttributeSgr(uint8_t attr);
// The bytes from view to snap (empty when nothing changed); view then matches snap.
std::string BuildTerminalFrame(TerminalView& view, const ScreenSnapshot& snap);

}  // namespace zun
