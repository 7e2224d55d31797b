#include "modem/modem_internal.h"

namespace zun {

// Hayes escape: a guard time of silence, three escape characters each within the
// guard time of the one before, and a guard time of silence after them. The
// characters still reach the caller; any other byte in between starts over.
bool EscapeFeed(Modem& modem, char c, int64_t now_ms) {
  EscapeGuard& g = modem.escape;
  const int64_t guard = GuardTimeMs(modem.profile);
  const int esc = modem.profile.s[kRegEscapeChar];
  if (esc > 127 || uint8_t(c) != esc || g.pluses == 3) {
    g.pluses = 0;
  } else {
    if (g.pluses > 0 && now_ms - g.last_plus_ms > guard) g.pluses = 0;
    if (g.pluses > 0 || now_ms - g.last_byte_ms >= guard) {
      ++g.pluses;
      g.last_plus_ms = now_ms;
    }
  }
  g.last_byte_ms = now_ms;
  if (g.pluses == 3 && guard == 0) {
    EscapeTick(modem, now_ms);
    return true;
  }
  return false;
}

void EscapeTick(Modem& modem, int64_t now_ms) {
  EscapeGuard& g = modem.escape;
  if (!modem.online || g.pluses != 3) return;
  if (now_ms - g.last_plus_ms < GuardTimeMs(modem.profile)) return;
  g.pluses = 0;
  modem.online = false;
  SendResult(modem, ResultCode::kOk);
}

int64_t EscapeDeadline(const Modem& modem) {
  if (!modem.online || modem.escape.pluses != 3) return -1;
  return modem.escape.last_plus_ms + GuardTimeMs(modem.profile);
}

}  // namespace zun
