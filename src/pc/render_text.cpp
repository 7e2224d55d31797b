/*
 * Turns a snapshot into text row by row, either as glyphs converted from CP437 or as hex
 * attributes. The functions keep no state and leave the snapshot unchanged.
 */
#include "pc/render_text.h"

#include "shared/cp437.h"

namespace zun {

std::string FormatScreenText(const ScreenSnapshot& snap) {
  std::string out;
  // A lower bound: glyphs outside ASCII take two or more bytes in UTF-8, and the string then
  // grows.
  out.reserve(kScreenRows * (kScreenCols + 1));
  for (const auto& row : snap.cells) {
    for (const VideoCell& cell : row) out += Cp437ToUtf8(cell.ch);
    out += '\n';
  }
  return out;
}

std::string FormatScreenTextTrimmed(const ScreenSnapshot& snap) {
  std::string out;
  std::string blank_lines;  // held back until a line with text follows
  for (const auto& row : snap.cells) {
    int end = kScreenCols;
    while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0)) --end;
    if (end == 0) {
      // With text on rows 1 and 4 only, two blank lines come out between them and rows 5 to 25 add
      // nothing.
      blank_lines += "\r\n";
      continue;
    }
    out += blank_lines;
    blank_lines.clear();
    for (int i = 0; i < end; ++i) out += Cp437ToUtf8(row[i].ch);
    out += "\r\n";
  }
  return out;
}

std::string FormatScreenAttributes(const ScreenSnapshot& snap) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kScreenRows * (2 * kScreenCols + 1));
  for (const auto& row : snap.cells) {
    for (const VideoCell& cell : row) {
      // The high digit is the background half: 0x1F becomes "1F".
      out += kHex[cell.attr >> 4];
      out += kHex[cell.attr & 0x0F];
    }
    out += '\n';
  }
  return out;
}

}  // namespace zun
