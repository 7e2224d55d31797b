// What the modem's files share among themselves; the daemon uses modem.h only.
#pragma once
#include <cstdint>
#include <string>

#include "modem/modem.h"
#include "modem/modem_results.h"

namespace zun {

// modem_calls.cpp
void SendResult(Modem& modem, ResultCode code);
void SendInfo(Modem& modem, const std::string& text);
// Ringing -> Connected, in data mode, with CONNECT <speed>.
void AnswerCall(Modem& modem, int64_t now_ms);
// Ends a ringing or connected call from this side: the caller's connection closes.
void HangUpCall(Modem& modem, ModemHangUp reason);
// Data mode again (answer, ATO): the guard time starts over.
void EnterDataMode(Modem& modem, int64_t now_ms);
// ATZ and &D3: hang up and take the stored profile.
void ResetModem(Modem& modem);

// at_input.cpp: bytes typed in command mode (echo, "AT" prefix, backspace, "A/").
void CommandModeByte(Modem& modem, char c, int64_t now_ms);

// at_commands.cpp: runs the commands after "AT" and sends the result.
void ExecuteCommandLine(Modem& modem, const std::string& line, int64_t now_ms);

// escape_guard.cpp: +++ in data mode. Feed returns true when the escape took effect
// at once (guard time 0).
bool EscapeFeed(Modem& modem, char c, int64_t now_ms);
void EscapeTick(Modem& modem, int64_t now_ms);
int64_t EscapeDeadline(const Modem& modem);

// ring_cadence.cpp
void StartRinging(Modem& modem, int64_t now_ms);
void StopRinging(Modem& modem);
void RingTick(Modem& modem, int64_t now_ms);
int64_t RingDeadline(const Modem& modem);

}  // namespace zun
