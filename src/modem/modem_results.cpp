#include "modem/modem_results.h"

namespace zun {

namespace {

struct SpeedCode {
  uint32_t speed;
  int code;
};

// The extended CONNECT codes most modems of the time shared.
constexpr SpeedCode kConnectCodes[] = {
    {1200, 5},    {2400, 10},   {4800, 11},   {9600, 12},  {7200, 13},
    {12000, 14},  {14400, 15},  {19200, 16},  {38400, 17}, {57600, 18},
    {115200, 19},
};

// X0 knows only codes 0-4; X1 adds the speeds; X2 NO DIALTONE; X3 BUSY; X4 both.
ResultCode ForLevel(ResultCode code, int level) {
  if (code == ResultCode::kNoDialtone && (level < 2 || level == 3)) return ResultCode::kNoCarrier;
  if ((code == ResultCode::kBusy || code == ResultCode::kNoAnswer) && level < 3)
    return ResultCode::kNoCarrier;
  return code;
}

}  // namespace

std::string FormatResult(const ModemProfile& profile, ResultCode code, uint32_t speed) {
  if (profile.quiet) return "";
  code = ForLevel(code, profile.result_level);
  bool with_speed = code == ResultCode::kConnect && profile.result_level > 0 && speed != 300;
  if (!profile.verbose) {
    int number = int(code);
    switch (code) {
      case ResultCode::kOk: number = 0; break;
      case ResultCode::kConnect: number = 1; break;
      case ResultCode::kRing: number = 2; break;
      case ResultCode::kNoCarrier: number = 3; break;
      case ResultCode::kError: number = 4; break;
      case ResultCode::kNoDialtone: number = 6; break;
      case ResultCode::kBusy: number = 7; break;
      case ResultCode::kNoAnswer: number = 8; break;
    }
    if (with_speed) {
      for (const SpeedCode& sc : kConnectCodes)
        if (sc.speed == speed) number = sc.code;
    }
    return std::to_string(number) + char(profile.s[kRegEndOfLine]);
  }
  std::string word;
  switch (code) {
    case ResultCode::kOk: word = "OK"; break;
    case ResultCode::kConnect: word = "CONNECT"; break;
    case ResultCode::kRing: word = "RING"; break;
    case ResultCode::kNoCarrier: word = "NO CARRIER"; break;
    case ResultCode::kError: word = "ERROR"; break;
    case ResultCode::kNoDialtone: word = "NO DIALTONE"; break;
    case ResultCode::kBusy: word = "BUSY"; break;
    case ResultCode::kNoAnswer: word = "NO ANSWER"; break;
  }
  if (with_speed) {
    word += ' ';
    word += std::to_string(speed);
  }
  std::string out{char(profile.s[kRegEndOfLine]), char(profile.s[kRegLineFeed])};
  out += word;
  out += char(profile.s[kRegEndOfLine]);
  out += char(profile.s[kRegLineFeed]);
  return out;
}

std::string FormatInfo(const ModemProfile& profile, const std::string& text) {
  std::string eol{char(profile.s[kRegEndOfLine]), char(profile.s[kRegLineFeed])};
  return profile.verbose ? eol + text + eol : text + eol;
}

}  // namespace zun
