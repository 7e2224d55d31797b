#include "shared/caller_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zun {
namespace {

TEST(CleanCallerText, KeepsColourAndLineEndsAndDropsEveryOtherControl) {
  struct Case {
    const char* why;
    std::string typed, kept;
  } cases[] = {
      {"plain text and the PC's letters", "Caf\x82 \xb3 5 \x9c", "Caf\x82 \xb3 5 \x9c"},
      {"colour", "\x1b[1;31mred\x1b[0m \x1b[m", "\x1b[1;31mred\x1b[0m \x1b[m"},
      {"CR LF", "one\r\ntwo", "one\r\ntwo"},
      {"a lone CR or LF", "a\rb\nc", "abc"},
      {"clear screen", "a\x1b[2Jb", "ab"},
      {"cursor moves and modes", "\x1b[10;5H\x1b[?25l\x1b[1;31;5Hx\x1b[6n", "x"},
      {"colour with other separators", "\x1b[38:5:1mx", "x"},
      {"terminal title by BEL", "a\x1b]0;owned\x07" "b", "ab"},
      {"terminal title by ST", "a\x1b]2;owned\x1b\\b", "ab"},
      {"device control string", "a\x1bPq#0;2;0;0;0\x1b\\b", "ab"},
      {"8-bit string terminator", "a\x1b_x\x9c" "b", "ab"},
      {"two-byte and intermediate escapes", "a\x1b" "cb\x1b(Bc\x1b#8d\x1b" "7e", "abcde"},
      {"lone ESC", "a\x1b", "a"},
      {"ESC before a control", "a\x1b\x01" "b", "ab"},
      {"unended CSI keeps its text", "a\x1b[31", "a31"},
      {"unended string keeps its text", "a\x1b]0;title", "a0;title"},
      {"8-bit introducers", "a\x9b" "2Jb\x9d" "0;t\x07" "c\x90x", "a2Jb0;tcx"},
      {"C0 controls and DEL", std::string("a\x01\x08\x09\x0b\x0c\x7f\x00", 8) + "b", "ab"},
      {"nothing left", "\x1b[2J\x1b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanCallerText(c.typed), c.kept) << c.why;
}

}  // namespace
}  // namespace zun
