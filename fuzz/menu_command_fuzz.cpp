// A menu file (MENU<n>.DEF, *.GO, GLOBAL.DEF): every line through the fixed columns of
// a command line.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "menus/menus.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory scratch;
  for (const std::string& line : InputTextLines("MENU1.DEF", data, size)) {
    MenuCommand command = ParseMenuCommand(line);
    FuzzCheck(command.Key.size() <= 9, "key wider than its columns");
    FuzzCheck(command.Text.size() <= 29 && command.Argument.size() <= 29,
              "text or argument wider than its columns");
    FuzzCheck(command.MinLevel >= 0, "a level read as negative");
  }
  return 0;
}
