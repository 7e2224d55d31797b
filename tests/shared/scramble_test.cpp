#include "shared/scramble.h"

#include <gtest/gtest.h>

#include "shared/text.h"

namespace zun {
namespace {

TEST(Scramble, RoundTripsEveryLengthUpTo80) {
  for (size_t n = 0; n <= kScrambleMaxLength; ++n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += char(uint8_t(i * 37 + n));  // all byte values occur
    std::string scrambled = Scramble(text, PasswordKey);
    EXPECT_EQ(scrambled.size(), n);
    EXPECT_EQ(Unscramble(scrambled, PasswordKey), text) << n;
    if (n > 0) {
      EXPECT_NE(scrambled, text);
    }
  }
}

TEST(Scramble, ShiftsByKeyAndOffsetModulo256) {
  uint8_t shift = uint8_t(PasswordKey + ScrambleOffset);
  std::string text = "A\xff";
  std::string scrambled = Scramble(text, PasswordKey);
  EXPECT_EQ(uint8_t(scrambled[0]), uint8_t('A' + shift));
  EXPECT_EQ(uint8_t(scrambled[1]), uint8_t(0xff + shift));
}

TEST(Scramble, StoredBytesOfAKnownPasswordNeverChange) {
  // Every existing ZUN.USR depends on these bytes; a change of key or offset must fail here.
  EXPECT_EQ(Scramble("SECRET", PasswordKey), "\xc1\xb3\xb1\xc0\xb3\xc2");
  EXPECT_EQ(Unscramble("\xc1\xb3\xb1\xc0\xb3\xc2", PasswordKey), "SECRET");
}

TEST(Scramble, LongerTextsAreCutTo80) {
  EXPECT_EQ(Scramble(std::string(100, 'X'), PasswordKey).size(), kScrambleMaxLength);
}

TEST(Scramble, LoginComparisonAcceptsAnyCase) {
  // The stored form is of the upper-cased password; login upper-cases what is typed.
  std::string stored = Scramble(UpperStr("secret"), PasswordKey);
  EXPECT_EQ(Unscramble(stored, PasswordKey), UpperStr("SeCrEt"));
  EXPECT_EQ(Scramble(UpperStr("Secret"), PasswordKey), stored);
}

}  // namespace
}  // namespace zun
