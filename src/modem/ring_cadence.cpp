#include "modem/modem_internal.h"

namespace zun {

namespace {

constexpr char kNoAnswerText[] = "\r\nNo answer. Please call again later.\r\n";

bool DtrHigh(const Modem& modem) {
  return (modem.uart_mcr & kMcrDtrMask) || modem.profile.dtr == DtrMode::kIgnore;
}

// The start of one ring: RI on, RING, S1 counts it, auto-answer at S0.
void BeginRing(Modem& modem, int64_t at_ms, int64_t now_ms) {
  modem.ring.ri = true;
  modem.ring.next_change_ms = at_ms + kRingOnMs;
  uint8_t& count = modem.profile.s[kRegRingCount];
  if (count < 255) ++count;
  SendResult(modem, ResultCode::kRing);
  int answer_at = modem.profile.s[kRegAutoAnswerRings];
  if (answer_at > 0 && count >= answer_at && DtrHigh(modem)) AnswerCall(modem, now_ms);
}

}  // namespace

void StartRinging(Modem& modem, int64_t now_ms) {
  modem.call = CallState::kRinging;
  modem.profile.s[kRegRingCount] = 0;
  BeginRing(modem, now_ms, now_ms);
}

void StopRinging(Modem& modem) { modem.ring.ri = false; }

void RingTick(Modem& modem, int64_t now_ms) {
  while (modem.call == CallState::kRinging && now_ms >= modem.ring.next_change_ms) {
    if (modem.ring.ri) {
      modem.ring.ri = false;
      modem.ring.next_change_ms += kRingOffMs;
      continue;
    }
    if (modem.profile.s[kRegRingCount] >= modem.settings.no_answer_rings) {
      modem.to_caller += kNoAnswerText;
      modem.hang_up_caller = true;
      modem.hang_up_reason = ModemHangUp::kNoAnswer;
      modem.call = CallState::kNone;
      return;
    }
    BeginRing(modem, modem.ring.next_change_ms, now_ms);
  }
}

int64_t RingDeadline(const Modem& modem) {
  return modem.call == CallState::kRinging ? modem.ring.next_change_ms : -1;
}

}  // namespace zun
