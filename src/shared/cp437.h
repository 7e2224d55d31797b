// Code page 437, the PC's character set, as Unicode: the host terminal and the screen
// dump show each cell's glyph in UTF-8, and keys typed in UTF-8 come back to CP437.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zun {

uint32_t Cp437CodePoint(uint8_t ch);
// The glyph in UTF-8 (1 to 3 bytes).
const std::string& Cp437ToUtf8(uint8_t ch);
// The CP437 code of a printable character, or -1 when the code page has none (control
// glyphs are not taken back: a typed arrow symbol is not a control key).
int CodePointToCp437(uint32_t code_point);

// A UTF-8 character being put together from bytes that may come in several pieces.
struct Utf8Decoder {
  uint32_t code_point = 0;
  int needed = 0;     // continuation bytes still to come
  int length = 0;     // bytes of the sequence so far
  uint32_t minimum = 0;  // the smallest code point this length may carry (no overlongs)
};
// UTF-8 bytes as CP437, appended to out: ASCII and control bytes as they are, '?' for
// a character CP437 lacks and for each malformed sequence. A character cut off at the
// end stays in the decoder for the next piece.
void DecodeUtf8ToCp437(Utf8Decoder& decoder, const char* bytes, size_t count, std::string& out);

}  // namespace zun
