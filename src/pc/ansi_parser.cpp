#include "pc/ansi_parser.h"

namespace zun {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kMaxParamValue = 9999;

void StartCsi(AnsiParser& p) {
  p.state = AnsiParserState::kCsi;
  p.marker = 0;
  p.param_count = 1;
  p.params[0] = kAnsiParamOmitted;
  p.params_full = false;
}

bool Ground(AnsiParser& p, uint8_t byte, AnsiAction& action) {
  if (byte == kEsc) {
    p.state = AnsiParserState::kEscape;
    return false;
  }
  action.type = byte < 0x20 ? AnsiActionType::kControl : AnsiActionType::kPrint;
  action.byte = byte;
  action.marker = 0;
  action.param_count = 0;
  return true;
}

bool Csi(AnsiParser& p, uint8_t byte, AnsiAction& action) {
  if (byte >= '0' && byte <= '9') {
    if (p.params_full) return false;
    int& v = p.params[p.param_count - 1];
    v = v == kAnsiParamOmitted ? 0 : v;
    v = v * 10 + (byte - '0');
    if (v > kMaxParamValue) v = kMaxParamValue;
    return false;
  }
  if (byte == ';') {
    // A parameter past the last kept one is skipped, not run into the last one.
    if (p.param_count < kAnsiMaxParams)
      p.params[p.param_count++] = kAnsiParamOmitted;
    else
      p.params_full = true;
    return false;
  }
  if (byte >= 0x3C && byte <= 0x3F) {  // private markers
    p.marker = byte;
    return false;
  }
  if (byte >= 0x20 && byte <= 0x2F) return false;  // intermediates: no meaning here
  if (byte >= 0x40 && byte <= 0x7E) {
    action.type = AnsiActionType::kCsi;
    action.byte = byte;
    action.marker = p.marker;
    action.param_count = p.param_count;
    for (int i = 0; i < p.param_count; ++i) action.params[i] = p.params[i];
    p.state = AnsiParserState::kGround;
    return true;
  }
  if (byte == kEsc) {
    p.state = AnsiParserState::kEscape;
    return false;
  }
  if (byte < 0x20) {  // a control inside a sequence acts at once, the sequence goes on
    action.type = AnsiActionType::kControl;
    action.byte = byte;
    action.marker = 0;
    action.param_count = 0;
    return true;
  }
  // Anything else breaks the sequence off; the byte itself is shown.
  p.state = AnsiParserState::kGround;
  return Ground(p, byte, action);
}

}  // namespace

void AnsiParserReset(AnsiParser& parser) { parser = AnsiParser{}; }

bool AnsiParse(AnsiParser& p, uint8_t byte, AnsiAction& action) {
  switch (p.state) {
    case AnsiParserState::kGround:
      return Ground(p, byte, action);
    case AnsiParserState::kEscape:
      if (byte == '[') {
        StartCsi(p);
        return false;
      }
      // ESC not followed by '[' is dropped; the byte is taken as it is.
      p.state = AnsiParserState::kGround;
      return Ground(p, byte, action);
    case AnsiParserState::kCsi:
      return Csi(p, byte, action);
  }
  return false;
}

int AnsiParam(const AnsiAction& action, int index, int default_value) {
  if (index >= action.param_count || action.params[index] == kAnsiParamOmitted)
    return default_value;
  return action.params[index];
}

}  // namespace zun
