#include "pc/render_frame.h"

#include "shared/cp437.h"

namespace zun {
namespace {

// PC colour numbers (blue is 1, red 4) to ANSI's (red is 1, blue 4); the map is its own
// inverse.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

std::string AttributeSgr(uint8_t attr) {
  int fg = kPcToAnsi[attr & 7] + ((attr & 0x08) ? 90 : 30);
  int bg = kPcToAnsi[(attr >> 4) & 7] + ((attr & 0x80) ? 100 : 40);
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

std::string BuildTerminalFrame(TerminalView& view, const ScreenSnapshot& snap) {
  bool first = !view.valid;
  std::string cells;
  int at_row = 0, at_col = 0;  // where the terminal's cursor stands after our output
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const VideoCell& cell = snap.cells[r][c];
      if (view.valid && view.cells[r][c] == cell) continue;
      if (at_row != r + 1 || at_col != c + 1) MoveTo(cells, r + 1, c + 1);
      if (view.sgr_attr != cell.attr) {
        cells += AttributeSgr(cell.attr);
        view.sgr_attr = cell.attr;
      }
      cells += Cp437ToUtf8(cell.ch);
      view.cells[r][c] = cell;
      at_row = r + 1;
      at_col = c + 2;  // past column 80 the terminal holds still (wrap is off)
      if (at_col > kScreenCols) at_row = 0;
    }
  }
  bool visible = snap.cursor_shape != CursorShape::kHidden;
  bool moved = !view.valid || view.cursor_row != snap.cursor_row ||
               view.cursor_col != snap.cursor_col;
  bool shown_changed = !view.valid || view.cursor_visible != visible;
  view.valid = true;
  if (cells.empty() && !moved && !shown_changed) return "";

  std::string out;
  if (first) out += "\x1b[3 q";  // the PC's cursor: a blinking underline
  // The cursor is hidden while cells are drawn, so it is not seen jumping around.
  if (!cells.empty() && view.cursor_visible) out += "\x1b[?25l";
  out += cells;
  MoveTo(out, snap.cursor_row, snap.cursor_col);
  if (visible && (!cells.empty() || shown_changed)) out += "\x1b[?25h";
  if (!visible && shown_changed) out += "\x1b[?25l";
  view.cursor_row = snap.cursor_row;
  view.cursor_col = snap.cursor_col;
  view.cursor_visible = visible;
  return out;
}

}  // namespace zun
