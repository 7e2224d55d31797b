#include "shared/six_byte_real.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zun {
namespace {

SixByteReal Bytes(std::array<uint8_t, 6> b) { return SixByteReal{b}; }

TEST(SixByteReal, KnownBytePatterns) {
  struct Case {
    double value;
    std::array<uint8_t, 6> bytes;
  } cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {-3.0, {0x82, 0, 0, 0, 0, 0xC0}},
      {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoubleToSixByteReal(c.value).bytes, c.bytes) << c.value;
    EXPECT_EQ(SixByteRealToDouble(Bytes(c.bytes)), c.value) << c.value;
  }
}

TEST(SixByteReal, RoundTripsValuesThatFit) {
  // The extremes of the format: 2^-128 (exponent byte 1) and the largest value.
  double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  for (double v : {0.0, 1.0, 0.5, -3.0, 123456.0, 1048575.75, -0.125, std::ldexp(1.0, -128), largest})
    EXPECT_EQ(SixByteRealToDouble(DoubleToSixByteReal(v)), v) << v;
}

TEST(SixByteReal, ZeroExponentIsZeroWhateverTheMantissa) {
  EXPECT_EQ(SixByteRealToDouble(Bytes({0, 0x12, 0x34, 0x56, 0x78, 0xFF})), 0.0);
}

TEST(SixByteReal, RoundsTheMantissaToNearestEven) {
  // 1 + 2^-40 lies exactly half way between 1 and the next value: ties go to even (1).
  EXPECT_EQ(SixByteRealToDouble(DoubleToSixByteReal(1.0 + std::ldexp(1.0, -40))), 1.0);
  // 1 + 3 * 2^-40 is half way between odd 1 + 2^-39 and even 1 + 2^-38: up.
  EXPECT_EQ(SixByteRealToDouble(DoubleToSixByteReal(1.0 + 3 * std::ldexp(1.0, -40))),
            1.0 + std::ldexp(1.0, -38));
  // Just above half rounds up.
  EXPECT_EQ(SixByteRealToDouble(DoubleToSixByteReal(1.0 + std::ldexp(1.0, -40) + std::ldexp(1.0, -50))),
            1.0 + std::ldexp(1.0, -39));
  // All mantissa bits rounding up carries into the exponent: 2 - 2^-41 becomes 2.
  EXPECT_EQ(DoubleToSixByteReal(2.0 - std::ldexp(1.0, -41)).bytes, (std::array<uint8_t, 6>{0x82, 0, 0, 0, 0, 0}));
  // 0.1 is not exact, but is the nearest 39-bit value: within half a unit.
  double back = SixByteRealToDouble(DoubleToSixByteReal(0.1));
  EXPECT_LE(std::fabs(back - 0.1), std::ldexp(0.1, -40));
}

TEST(SixByteReal, OutOfRangeValues) {
  EXPECT_EQ(DoubleToSixByteReal(1e-45).bytes, SixByteReal{}.bytes);
  EXPECT_EQ(DoubleToSixByteReal(NAN).bytes, SixByteReal{}.bytes);
  auto big = DoubleToSixByteReal(1e300);
  EXPECT_EQ(big.bytes, (std::array<uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(DoubleToSixByteReal(-INFINITY).bytes, (std::array<uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_GT(SixByteRealToDouble(big), 1.7e38);
}

TEST(SixByteReal, WholeNumberText) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"}, {12.0, "12"}, {12.5, "13"}, {13.5, "14"}, {2.4999, "2"},
               {-0.4, "0"}, {-2.5, "-3"}, {123456789.0, "123456789"}};
  for (const auto& c : cases) EXPECT_EQ(WholeNumberText(c.value), c.text) << c.value;
}

TEST(SixByteReal, ParseRealText) {
  struct Case {
    const char* text;
    double value;
    bool ok;
  } cases[] = {{"12", 12, true},       {"   12", 12, true}, {"-3.5", -3.5, true},
               {"+0.25", 0.25, true},  {".5", 0.5, true},  {"7.", 7, true},
               {"1E3", 1000, true},    {"2e-1", 0.2, true}, {"", 0, false},
               {"abc", 0, false},      {"12abc", 0, false}, {"12 ", 0, false},
               {".", 0, false},        {"1e", 0, false},   {"inf", 0, false},
               {"0x10", 0, false},     {"nan", 0, false},  {"-", 0, false}};
  for (const auto& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(ParseRealText(c.text, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

}  // namespace
}  // namespace zun
