// The version banner, shown when a caller types the code word at any prompt.
#include <string>

#include "shared/scramble.h"
#include "shared/text.h"
#include "term/input_internal.h"
#include "term/term.h"

namespace zun {
namespace {

// The code word, kept scrambled so that it does not stand in the program as text.
constexpr char kVersionWordKey = 'v';
const std::string kScrambledVersionWord = "\xCA\xCF\xD3";

}  // namespace

void CheckVersionWord(const std::string& line) {
  if (UpperStr(line) != Unscramble(kScrambledVersionWord, kVersionWordKey)) return;
  SendLine("");
  SendLine("");
  SendLine("ZUN BBS Version 2.0");
  SendLine(std::string(33, '-'));
  SendLine("");
}

}  // namespace zun
