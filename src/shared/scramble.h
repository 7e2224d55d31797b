// The password form kept in ZUN.USR. This is a reversible obfuscation that every stored
// user file depends on, not a hash: anyone with the file and this header can read the
// passwords back. Both constants belong to the file format; zun and useredit must agree.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

// The key letter of every password written to or compared with ZUN.USR.
constexpr char PasswordKey = 'k';
// Added to the key code when scrambling.
constexpr uint8_t ScrambleOffset = 3;
static_assert(PasswordKey >= 'a' && PasswordKey <= 'z' && ScrambleOffset > 0);

// The longest text the transform takes; longer texts are cut first.
constexpr size_t kScrambleMaxLength = 80;

// Each character c becomes (c + key + ScrambleOffset) mod 256; the length is kept.
std::string Scramble(const std::string& text, char key);
// The inverse: (c - key - ScrambleOffset) mod 256.
std::string Unscramble(const std::string& text, char key);

}  // namespace zun
