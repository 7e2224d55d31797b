#include "modem/modem_profile.h"

namespace zun {

ModemProfile FactoryProfile() {
  ModemProfile p;
  p.s[kRegEscapeChar] = '+';
  p.s[kRegEndOfLine] = 13;
  p.s[kRegLineFeed] = 10;
  p.s[kRegBackspace] = 8;
  p.s[6] = 2;    // wait for dial tone, s
  p.s[7] = 50;   // wait for carrier, s
  p.s[8] = 2;    // comma pause, s
  p.s[9] = 6;    // carrier detect time, 1/10 s
  p.s[10] = 14;  // carrier loss time, 1/10 s
  p.s[11] = 95;  // dialling tone length, ms
  p.s[kRegGuardTime] = 50;
  return p;
}

int64_t GuardTimeMs(const ModemProfile& profile) {
  return int64_t(profile.s[kRegGuardTime]) * 20;
}

}  // namespace zun
