// The ANSI.SYS escape-sequence parser: bytes in, actions out, no I/O and no screen.
// Its state lives in AnsiParser, so a sequence split over two writes still parses.
#pragma once
#include <cstdint>

namespace zun {

constexpr int kAnsiMaxParams = 16;
constexpr int kAnsiParamOmitted = -1;

enum class AnsiActionType {
  kPrint,    // byte: a character to show
  kControl,  // byte: a control character other than ESC (CR, LF, BS, TAB, BEL ...)
  kCsi,      // ESC [ params final: byte is the final character
};

struct AnsiAction {
  AnsiActionType type;
  uint8_t byte;
  uint8_t marker;  // kCsi: a private marker '?', '=', '<' or '>' after the '[', else 0
  int param_count;
  int params[kAnsiMaxParams];  // kAnsiParamOmitted where a parameter was left out
};

enum class AnsiParserState { kGround, kEscape, kCsi };

struct AnsiParser {
  AnsiParserState state = AnsiParserState::kGround;
  uint8_t marker = 0;
  int param_count = 0;
  int params[kAnsiMaxParams] = {};
  bool params_full = false;  // parameters past the last one kept are skipped
};

void AnsiParserReset(AnsiParser& parser);
// Feeds one byte; true when it completes an action, which is then in action.
bool AnsiParse(AnsiParser& parser, uint8_t byte, AnsiAction& action);
// A parameter with its default when omitted or missing.
int AnsiParam(const AnsiAction& action, int index, int default_value);

}  // namespace zun
