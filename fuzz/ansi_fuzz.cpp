// ANSI.SYS escape sequences: the parser on its own, then the CON driver drawing them on
// the screen, in two writes so a sequence split between writes is taken up again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "pc/ansi_console.h"
#include "pc/ansi_parser.h"
#include "pc/console_bell.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "pc/window.h"

using namespace zun;

namespace {
void Silent() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnsiParser parser;
  AnsiAction action;
  for (size_t k = 0; k < size; ++k) {
    if (!AnsiParse(parser, data[k], action)) continue;
    FuzzCheck(action.param_count >= 0 && action.param_count <= kAnsiMaxParams,
              "parameter count out of range");
    for (int p = 0; p < action.param_count; ++p)
      FuzzCheck(action.params[p] >= kAnsiParamOmitted, "a negative parameter");
    (void)AnsiParam(action, action.param_count, 1);  // one past the last: the default
  }

  SetBellHandler(Silent);
  VideoReset(kLightGreyOnBlack);
  CrtReset();
  WindowKitReset();
  DosConsoleReset();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t half = size / 2;
  DosConsoleWrite(bytes.substr(0, half));
  DosConsoleWrite(bytes.substr(half));
  FuzzCheck(CursorRow() >= 1 && CursorRow() <= kScreenRows && CursorCol() >= 1 &&
                CursorCol() <= kScreenCols,
            "the cursor left the screen");
  return 0;
}
