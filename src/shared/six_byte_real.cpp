#include "shared/six_byte_real.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zun {
namespace {

constexpr int kRealBias = 129;
constexpr int kDoubleBias = 1023;
constexpr int kRealMantissaBits = 39;
constexpr int kDoubleMantissaBits = 52;
constexpr uint64_t kRealMantissaMask = (uint64_t(1) << kRealMantissaBits) - 1;

SixByteReal Pack(bool negative, int exponent, uint64_t mantissa) {
  SixByteReal real;
  real.bytes[0] = uint8_t(exponent);
  for (int i = 0; i < 5; ++i) real.bytes[1 + i] = uint8_t(mantissa >> (8 * i));
  if (negative) real.bytes[5] |= 0x80;
  return real;
}

SixByteReal Largest(bool negative) { return Pack(negative, 255, kRealMantissaMask); }

}  // namespace

double SixByteRealToDouble(const SixByteReal& real) {
  if (real.bytes[0] == 0) return 0.0;
  uint64_t mantissa = 0;
  for (int i = 4; i >= 0; --i) mantissa = (mantissa << 8) | real.bytes[1 + i];
  bool negative = (mantissa >> (kRealMantissaBits)) & 1;
  mantissa &= kRealMantissaMask;
  double magnitude = std::ldexp(1.0 + std::ldexp(double(mantissa), -kRealMantissaBits),
                                int(real.bytes[0]) - kRealBias);
  return negative ? -magnitude : magnitude;
}

SixByteReal DoubleToSixByteReal(double value) {
  if (std::isnan(value) || value == 0.0) return SixByteReal{};
  bool negative = std::signbit(value);
  if (std::isinf(value)) return Largest(negative);

  uint64_t bits = std::bit_cast<uint64_t>(value);
  int double_exponent = int((bits >> kDoubleMantissaBits) & 0x7FF);
  if (double_exponent == 0) return SixByteReal{};  // subnormal: far below the format's range
  uint64_t fraction = bits & ((uint64_t(1) << kDoubleMantissaBits) - 1);

  // Keep the top 39 of the 52 fraction bits, rounding the 13 dropped ones to even.
  constexpr int dropped = kDoubleMantissaBits - kRealMantissaBits;
  uint64_t mantissa = fraction >> dropped;
  uint64_t rest = fraction & ((uint64_t(1) << dropped) - 1);
  uint64_t half = uint64_t(1) << (dropped - 1);
  if (rest > half || (rest == half && (mantissa & 1))) ++mantissa;

  int exponent = double_exponent - kDoubleBias + kRealBias;
  if (mantissa > kRealMantissaMask) {  // rounded up to the next power of two
    mantissa = 0;
    ++exponent;
  }
  if (exponent < 1) return SixByteReal{};
  if (exponent > 255) return Largest(negative);
  return Pack(negative, exponent, mantissa);
}

std::string WholeNumberText(double value) {
  double whole = std::round(value);
  if (whole == 0.0) whole = 0.0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return buf;
}

double ParseRealText(const std::string& text, bool* ok) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  auto digits = [&] {
    size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t whole_digits = digits();
  size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction_digits = digits();
  }
  bool valid = whole_digits + fraction_digits > 0;
  if (valid && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    valid = digits() > 0;
  }
  valid = valid && i == text.size();
  if (ok) *ok = valid;
  if (!valid) return 0.0;
  // The text is now known to be plain decimal, which strtod reads exactly as written.
  return std::strtod(text.c_str() + start, nullptr);
}

}  // namespace zun
