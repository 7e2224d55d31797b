#include "shared/scramble.h"

namespace zun {
namespace {

std::string Shift(const std::string& text, int delta) {
  std::string out = text.substr(0, kScrambleMaxLength);
  for (char& c : out) c = char(uint8_t(uint8_t(c) + delta));
  return out;
}

}  // namespace

std::string Scramble(const std::string& text, char key) {
  return Shift(text, uint8_t(key) + ScrambleOffset);
}

std::string Unscramble(const std::string& text, char key) {
  return Shift(text, -(uint8_t(key) + ScrambleOffset));
}

}  // namespace zun
