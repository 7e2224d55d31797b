// Running one command line: the commands after "AT" in order, until one fails (ERROR)
// or ends the line (A, D, O, Z). Commands this modem has no use for answer OK.
#include <cctype>
#include <cstdio>

#include "modem/modem_internal.h"

namespace zun {

namespace {

constexpr size_t kMaxCommandLine = 255;
constexpr char kIdentification[] = "ZUN virtual modem";

struct Cursor {
  const std::string& line;
  size_t at = 0;
  bool AtEnd() const { return at >= line.size(); }
  char Next() { return AtEnd() ? '\0' : char(std::toupper(uint8_t(line[at++]))); }
  char Peek() const { return AtEnd() ? '\0' : char(std::toupper(uint8_t(line[at]))); }
  // A decimal argument; none reads as 0. Large values are held at 1000 (always bad).
  int Number() {
    int value = 0;
    while (!AtEnd() && std::isdigit(uint8_t(line[at]))) {
      value = value * 10 + (line[at++] - '0');
      if (value > 1000) value = 1000;
    }
    return value;
  }
};

enum class Outcome { kContinue, kError, kDone };

std::string ProfileText(const ModemProfile& p) {
  char head[80];
  std::snprintf(head, sizeof head, "E%d L%d M%d Q%d V%d X%d &C%d &D%d", p.echo, p.volume,
                p.speaker, p.quiet, p.verbose, p.result_level, int(p.dcd), int(p.dtr));
  std::string text = head;
  for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    char reg[16];
    std::snprintf(reg, sizeof reg, "%sS%02d:%03d", r % 7 == 0 ? "\r\n" : " ", r, p.s[r]);
    text += reg;
  }
  return text;
}

// Sets a 0..max setting from the argument.
Outcome SetFlag(Cursor& cur, int max, int& target) {
  int n = cur.Number();
  if (n > max) return Outcome::kError;
  target = n;
  return Outcome::kContinue;
}

Outcome SetBool(Cursor& cur, bool& target) {
  int n = 0;
  Outcome o = SetFlag(cur, 1, n);
  if (o == Outcome::kContinue) target = n == 1;
  return o;
}

Outcome SRegister(Modem& modem, Cursor& cur) {
  int reg = cur.Number();
  if (reg > 255) return Outcome::kError;
  if (cur.Peek() == '=') {
    cur.Next();
    int value = cur.Number();
    if (value > 255) return Outcome::kError;
    modem.profile.s[size_t(reg)] = uint8_t(value);
  } else if (cur.Peek() == '?') {
    cur.Next();
    char text[8];
    std::snprintf(text, sizeof text, "%03d", modem.profile.s[size_t(reg)]);
    SendInfo(modem, text);
  }
  return Outcome::kContinue;
}

Outcome Ampersand(Modem& modem, Cursor& cur) {
  ModemProfile& p = modem.profile;
  int n = 0;
  switch (cur.Next()) {
    case 'C':
      if (SetFlag(cur, 1, n) == Outcome::kError) return Outcome::kError;
      p.dcd = DcdMode(n);
      return Outcome::kContinue;
    case 'D':
      if (SetFlag(cur, 3, n) == Outcome::kError) return Outcome::kError;
      p.dtr = DtrMode(n);
      return Outcome::kContinue;
    case 'F':
      cur.Number();
      p = FactoryProfile();
      return Outcome::kContinue;
    case 'W':
      cur.Number();
      modem.stored_profile = p;
      modem.stored_profile.s[kRegRingCount] = 0;
      return Outcome::kContinue;
    case 'V':
      cur.Number();
      SendInfo(modem, ProfileText(p));
      return Outcome::kContinue;
    default:
      cur.Number();
      return Outcome::kContinue;
  }
}

Outcome Hook(Modem& modem, Cursor& cur) {
  int n = cur.Number();
  if (n > 1) return Outcome::kError;
  if (n == 0) {
    // On hook already while it rings: the caller's phone goes on ringing.
    if (modem.call != CallState::kRinging) HangUpCall(modem, ModemHangUp::kAth);
    modem.off_hook = false;
  } else if (modem.call == CallState::kRinging) {
    // Lifting the receiver while it rings takes the call with no modem to talk to.
    HangUpCall(modem, ModemHangUp::kAth);
    modem.off_hook = true;
  } else if (modem.call == CallState::kNone) {
    modem.off_hook = true;
  }
  return Outcome::kContinue;
}

Outcome Answer(Modem& modem, int64_t now_ms) {
  if (modem.call == CallState::kRinging) {
    AnswerCall(modem, now_ms);
  } else if (modem.call == CallState::kConnected) {
    SendResult(modem, ResultCode::kError);
  } else {
    SendResult(modem, ResultCode::kNoCarrier);  // nobody is calling
  }
  return Outcome::kDone;
}

Outcome Online(Modem& modem, Cursor& cur, int64_t now_ms) {
  if (cur.Number() > 1) return Outcome::kError;
  if (modem.call != CallState::kConnected) {
    SendResult(modem, ResultCode::kNoCarrier);
    return Outcome::kDone;
  }
  EnterDataMode(modem, now_ms);
  SendResult(modem, ResultCode::kConnect);
  return Outcome::kDone;
}

Outcome Command(Modem& modem, Cursor& cur, char c, int64_t now_ms) {
  ModemProfile& p = modem.profile;
  switch (c) {
    case ' ':
      return Outcome::kContinue;
    case 'A':
      return Answer(modem, now_ms);
    case 'D':
      // The lines take calls only; there is nowhere to dial.
      SendResult(modem, ResultCode::kNoCarrier);
      return Outcome::kDone;
    case 'E': return SetBool(cur, p.echo);
    case 'V': return SetBool(cur, p.verbose);
    case 'Q': return SetBool(cur, p.quiet);
    case 'X': return SetFlag(cur, 4, p.result_level);
    case 'M': return SetFlag(cur, 3, p.speaker);
    case 'L': return SetFlag(cur, 3, p.volume);
    case 'H': return Hook(modem, cur);
    case 'O': return Online(modem, cur, now_ms);
    case 'Z':
      cur.Number();
      ResetModem(modem);
      SendResult(modem, ResultCode::kOk);
      return Outcome::kDone;
    case 'I': {
      if (cur.Number() > 9) return Outcome::kError;
      SendInfo(modem, kIdentification);
      return Outcome::kContinue;
    }
    case 'S': return SRegister(modem, cur);
    case '&': return Ampersand(modem, cur);
    case '\\':
    case '%':
    case '#':
    case '*':
    case '$':
      cur.Next();  // prefixed command letter of another maker's set
      cur.Number();
      return Outcome::kContinue;
    case '+':
      while (!cur.AtEnd() && cur.Next() != ';') {
      }
      return Outcome::kContinue;
    default:
      // Unknown command: its argument, if any, is skipped.
      if (cur.Peek() == '=') cur.Next();
      cur.Number();
      return Outcome::kContinue;
  }
}

}  // namespace

void ExecuteCommandLine(Modem& modem, const std::string& line, int64_t now_ms) {
  if (line.size() > kMaxCommandLine) {
    SendResult(modem, ResultCode::kError);
    return;
  }
  Cursor cur{line};
  while (!cur.AtEnd()) {
    Outcome o = Command(modem, cur, cur.Next(), now_ms);
    if (o == Outcome::kError) {
      SendResult(modem, ResultCode::kError);
      return;
    }
    if (o == Outcome::kDone) return;
  }
  SendResult(modem, ResultCode::kOk);
}

}  // namespace zun
