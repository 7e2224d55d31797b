// A command line of a menu file in its fixed columns: key 1-9, code 10-12, minimum
// level 14-18, echo text 21-49, argument 50-78.
#include <string>

#include "menus/menus.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr size_t kMenuLineMax = 80;
constexpr int kLargestCode = 255;
constexpr long kLargestLevel = 32767;

// A right-aligned number: leading blanks, then digits to the end of the field.
// Anything else (empty, a sign, a letter, blanks after the digits) reads as 0.
// *too_big tells whether the digits ran past max.
long ColumnNumber(const std::string& field, long max, bool* too_big) {
  *too_big = false;
  size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  long value = 0;
  for (; at < field.size(); ++at) {
    char c = field[at];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > max) *too_big = true;
  }
  return *too_big ? max : value;
}

}  // namespace

MenuCommand ParseMenuCommand(const std::string& full_line) {
  std::string line = Cut(full_line, kMenuLineMax);
  MenuCommand command;
  command.Key = Columns(line, 1, 9);
  bool too_big = false;
  long code = ColumnNumber(Columns(line, 10, 3), kLargestCode, &too_big);
  // A code past one byte names no command: the line stays inert, like a mis-aligned one.
  command.Code = too_big ? 0 : uint8_t(code);
  // A level past the 16-bit range still means "higher than anyone": it is held at the
  // largest level instead of wrapping round to one that lets everybody in.
  command.MinLevel = int16_t(ColumnNumber(Columns(line, 14, 5), kLargestLevel, &too_big));
  command.Text = Columns(line, 21, 29);
  command.Argument = Columns(line, 50, 29);
  return command;
}

}  // namespace zun
