// Code page 437, the PC's character set, as Unicode: the host terminal and the screen
// dump show each cell's glyph in UTF-8, and keys typed in UTF-8 come back to CP437.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

uint32_t Cp437CodePoint(uint8_t ch);
// The glyph in UTF-8 (1 to 3 bytes).
const std::string& Cp437ToUtf8(uint8_t ch);
// The CP437 code of a printable character, or -1 when the code page has none (control
// glyphs are not taken back: a typed arrow symbol is not a control key).
int CodePointToCp437(uint32_t code_point);

}  // namespace zun
