// The modem's call states: on hook, ringing, connected (data or command mode), and
// what the UART's DTR and the caller's coming and going do to them.
#include <algorithm>

#include "modem/modem_internal.h"

namespace zun {

void InitModem(Modem& modem, const ModemSettings& settings) {
  modem = Modem{};
  modem.settings = settings;
  modem.profile = FactoryProfile();
  modem.stored_profile = modem.profile;
}

void SendResult(Modem& modem, ResultCode code) {
  modem.to_uart += FormatResult(modem.profile, code, modem.connected_speed);
}

void SendInfo(Modem& modem, const std::string& text) {
  modem.to_uart += FormatInfo(modem.profile, text);
}

uint32_t ModemConnectSpeed(const Modem& modem) {
  uint32_t speed = modem.settings.connect_speed;
  if (!modem.settings.report_speed_always && modem.uart_speed_bps > 0)
    speed = std::min(speed, modem.uart_speed_bps);
  return speed;
}

void EnterDataMode(Modem& modem, int64_t now_ms) {
  modem.online = true;
  modem.escape = EscapeGuard{};
  modem.escape.last_byte_ms = now_ms;
}

void AnswerCall(Modem& modem, int64_t now_ms) {
  StopRinging(modem);
  modem.call = CallState::kConnected;
  modem.off_hook = false;
  modem.connected_speed = ModemConnectSpeed(modem);
  EnterDataMode(modem, now_ms);
  SendResult(modem, ResultCode::kConnect);
}

void HangUpCall(Modem& modem, ModemHangUp reason) {
  if (modem.call != CallState::kNone) {
    modem.hang_up_caller = true;
    modem.hang_up_reason = reason;
  }
  if (modem.call == CallState::kConnected) modem.awaiting_dtr = true;
  StopRinging(modem);
  modem.call = CallState::kNone;
  modem.online = false;
}

void ResetModem(Modem& modem) {
  // A reset while the line rings (a node starting up sends ATZ) does not send the caller
  // away: the line goes on ringing for the node to answer.
  if (modem.call != CallState::kRinging) HangUpCall(modem, ModemHangUp::kAth);
  modem.off_hook = false;
  modem.profile = modem.stored_profile;
  modem.input.stage = CommandInput::Stage::kWantA;
  modem.input.body.clear();
}

void ModemUartData(Modem& modem, const std::string& bytes, int64_t now_ms) {
  EscapeTick(modem, now_ms);
  for (char c : bytes) {
    if (modem.online) {
      modem.to_caller += c;
      EscapeFeed(modem, c, now_ms);
    } else {
      CommandModeByte(modem, c, now_ms);
    }
  }
}

void ModemUartControl(Modem& modem, uint8_t mcr, int64_t now_ms) {
  (void)now_ms;
  bool dropped = (modem.uart_mcr & kMcrDtrMask) && !(mcr & kMcrDtrMask);
  bool raised = !(modem.uart_mcr & kMcrDtrMask) && (mcr & kMcrDtrMask);
  modem.uart_mcr = mcr;
  if (raised) modem.awaiting_dtr = false;
  if (!dropped) return;
  switch (modem.profile.dtr) {
    case DtrMode::kIgnore:
      return;
    case DtrMode::kCommandMode:
      if (modem.online) {
        modem.online = false;
        SendResult(modem, ResultCode::kOk);
      }
      return;
    case DtrMode::kHangUp:
    case DtrMode::kHangUpAndReset: {
      bool had_carrier = modem.call == CallState::kConnected;
      if (modem.call == CallState::kConnected) HangUpCall(modem, ModemHangUp::kDtr);
      modem.off_hook = false;
      if (modem.profile.dtr == DtrMode::kHangUpAndReset) {
        ResetModem(modem);
        if (modem.hang_up_caller) modem.hang_up_reason = ModemHangUp::kDtr;
      }
      if (had_carrier) SendResult(modem, ResultCode::kNoCarrier);
      return;
    }
  }
}

void ModemUartSettings(Modem& modem, const LineSettings& settings) {
  modem.uart_speed_bps = settings.speed_bps;
}

void ModemUartConnected(Modem& modem) { modem.awaiting_dtr = false; }

bool ModemCanTakeCall(const Modem& modem) {
  return modem.call == CallState::kNone && !modem.off_hook && !modem.awaiting_dtr &&
         (modem.uart_mcr & kMcrDtrMask);
}

void ModemIncomingCall(Modem& modem, int64_t now_ms) {
  modem.hang_up_caller = false;
  StartRinging(modem, now_ms);
}

bool ModemTakesCallerData(const Modem& modem) {
  return modem.call == CallState::kConnected && modem.online;
}

void ModemCallerData(Modem& modem, const std::string& bytes, int64_t now_ms) {
  (void)now_ms;
  if (ModemTakesCallerData(modem)) modem.to_uart += bytes;
}

void ModemCallerGone(Modem& modem, int64_t now_ms) {
  (void)now_ms;
  bool had_carrier = modem.call == CallState::kConnected;
  if (had_carrier) modem.awaiting_dtr = true;
  StopRinging(modem);
  modem.call = CallState::kNone;
  modem.online = false;
  modem.hang_up_caller = false;
  if (had_carrier) SendResult(modem, ResultCode::kNoCarrier);
}

void ModemTick(Modem& modem, int64_t now_ms) {
  EscapeTick(modem, now_ms);
  RingTick(modem, now_ms);
}

int64_t ModemNextDeadline(const Modem& modem) {
  int64_t a = EscapeDeadline(modem), b = RingDeadline(modem);
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

uint8_t ModemStatusBits(const Modem& modem) {
  uint8_t bits = kMsrCtsMask | kMsrDsrMask;
  if (modem.call == CallState::kRinging && modem.ring.ri) bits |= kMsrRiMask;
  if (modem.profile.dcd == DcdMode::kAlwaysOn || modem.call == CallState::kConnected)
    bits |= kMsrDcdMask;
  return bits;
}

}  // namespace zun
