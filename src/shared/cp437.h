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
// The CP437 code of a character: ASCII as it is, the glyphs of 80h-FFh taken back;
// -1 when the code page has none (the glyphs CP437 shows for control codes are not
// taken back: a typed arrow symbol is not a control key).
int CodePointToCp437(uint32_t code_point);

// A UTF-8 character being put together from bytes that may come in several pieces.
struct Utf8Decoder {
  uint32_t code_point = 0;
  int needed = 0;     // continuation bytes still to come
  uint32_t minimum = 0;  // the smallest code point this length may carry (no overlongs)
};

// The one reading of UTF-8 for every input (a caller's, the console's keyboard, network
// mail): each character whole is given to emit as its code point, each malformed one as
// -1: an overlong form (E0 81 81 is not "A"), a surrogate, beyond U+10FFFF, a stray
// continuation byte, a byte that starts none, a sequence broken off (the byte that
// broke it then starts anew). A character cut off at the end waits in the decoder.
template <class Emit>
void DecodeUtf8(Utf8Decoder& d, const char* bytes, size_t count, Emit&& emit) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (d.needed > 0) {
      if ((b & 0xC0) == 0x80) {
        d.code_point = (d.code_point << 6) | (b & 0x3F);
        if (--d.needed == 0) {
          bool valid = d.code_point >= d.minimum && d.code_point <= 0x10FFFF &&
                       !(d.code_point >= 0xD800 && d.code_point <= 0xDFFF);
          emit(valid ? int32_t(d.code_point) : -1);
        }
        continue;
      }
      emit(-1);
      d = Utf8Decoder{};
    }
    if (b < 0x80) {
      emit(int32_t(b));
    } else if (b >= 0xC2 && b <= 0xDF) {
      d = Utf8Decoder{uint32_t(b & 0x1F), 1, 0x80};
    } else if (b >= 0xE0 && b <= 0xEF) {
      d = Utf8Decoder{uint32_t(b & 0x0F), 2, 0x800};
    } else if (b >= 0xF0 && b <= 0xF4) {
      d = Utf8Decoder{uint32_t(b & 0x07), 3, 0x10000};
    } else {
      emit(-1);
    }
  }
}

// UTF-8 bytes as CP437, appended to out: ASCII and control bytes as they are, '?' for
// a character CP437 lacks and for each malformed one.
void DecodeUtf8ToCp437(Utf8Decoder& decoder, const char* bytes, size_t count, std::string& out);
// The CP437 byte for what DecodeUtf8 gave: '?' for -1 and for a character CP437 lacks.
char Cp437ForDecoded(int32_t code_point);

}  // namespace zun
