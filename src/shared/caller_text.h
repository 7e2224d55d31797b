// Text a caller typed that the board stores and later shows to other callers (message
// headers and lines, upload descriptions, node messages).
#pragma once
#include <string>

namespace zun {

// The text without what could take over a reader's terminal: ANSI colour (ESC [
// digits and semicolons m) and CR LF stay; every other escape sequence (CSI, OSC and
// the other strings, two-byte escapes, a lone ESC), every other control byte and the
// 8-bit introducers of sequences and strings (90h, 98h, 9Bh, 9Dh, 9Eh, 9Fh) go. A
// string (OSC, DCS ...) goes up to its terminator; one without a terminator loses only
// its introducer, as does a CSI that never ends, so the rest stays readable text.
std::string CleanCallerText(const std::string& text);

}  // namespace zun
