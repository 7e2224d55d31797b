// The 6-byte binary real of the user file's kilobyte totals: byte 0 is the exponent
// (bias 129, 0 means the value is zero), bytes 1-5 the mantissa little-endian with an
// implied leading 1 bit, and the top bit of byte 5 the sign.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zun {

struct SixByteReal {
  std::array<uint8_t, 6> bytes{};
};

double SixByteRealToDouble(const SixByteReal& real);
// Rounds the mantissa to the nearest 39 bits (ties to even). Values too small for the
// format become zero; values too large (and infinities) become the largest value of the
// sign; NaN becomes zero.
SixByteReal DoubleToSixByteReal(double value);

inline SixByteReal GetSixByteReal(const uint8_t* p) {
  SixByteReal real;
  for (size_t i = 0; i < real.bytes.size(); ++i) real.bytes[i] = p[i];
  return real;
}
inline void PutSixByteReal(uint8_t* p, const SixByteReal& real) {
  for (size_t i = 0; i < real.bytes.size(); ++i) p[i] = real.bytes[i];
}

// A total as the caller and the sysop see it: rounded to a whole number (halves away
// from zero), no leading blanks.
std::string WholeNumberText(double value);
// Decimal text as the sysop types a total: leading blanks, an optional sign, digits with
// an optional fraction and exponent ("12", "-3.5", "1E3"). Anything else reads as 0 and
// clears ok.
double ParseRealText(const std::string& text, bool* ok = nullptr);

}  // namespace zun
