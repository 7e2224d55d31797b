// Command-mode typing: everything is echoed (E1); a command line starts with "AT"
// (any case) and ends with S3; S5 rubs out; "A/" repeats the last line at once.
#include "modem/modem_internal.h"

namespace zun {

namespace {

constexpr size_t kMaxCommandLine = 255;

bool Is(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

}  // namespace

void CommandModeByte(Modem& modem, char c, int64_t now_ms) {
  if (modem.profile.echo) modem.to_uart += c;
  CommandInput& in = modem.input;
  switch (in.stage) {
    case CommandInput::Stage::kWantA:
      if (Is(c, 'A')) in.stage = CommandInput::Stage::kWantT;
      return;
    case CommandInput::Stage::kWantT:
      if (Is(c, 'T')) {
        in.stage = CommandInput::Stage::kBody;
        in.body.clear();
      } else if (c == '/') {
        in.stage = CommandInput::Stage::kWantA;
        ExecuteCommandLine(modem, in.last_line, now_ms);
      } else if (!Is(c, 'A')) {
        in.stage = CommandInput::Stage::kWantA;
      }
      return;
    case CommandInput::Stage::kBody:
      if (uint8_t(c) == modem.profile.s[kRegEndOfLine]) {
        in.stage = CommandInput::Stage::kWantA;
        in.last_line = in.body;
        ExecuteCommandLine(modem, in.body, now_ms);
      } else if (uint8_t(c) == modem.profile.s[kRegBackspace]) {
        if (!in.body.empty()) in.body.pop_back();
      } else if (uint8_t(c) >= ' ' && uint8_t(c) < 127) {
        // One past the limit marks an overlong line, which answers ERROR.
        if (in.body.size() <= kMaxCommandLine) in.body += c;
      }
      return;
  }
}

}  // namespace zun
