// The Hayes-command modem of one line, as a pure state machine: it is fed bytes and
// line changes from the UART side and the caller side together with the time, and
// leaves what it wants to say in output buffers. No sockets, no clock of its own, so
// tests drive it with any time they like.
//
// The daemon calls ModemTick at ModemNextDeadline, then drains to_uart, to_caller,
// hang_up_caller and ModemStatusBits after every call into the modem.
#pragma once
#include <cstdint>
#include <string>

#include "lineproto/line_protocol.h"
#include "modem/modem_profile.h"

namespace zun {

// Per-line settings from zunmodem's command line.
struct ModemSettings {
  uint32_t connect_speed = 19200;     // what CONNECT reports
  bool report_speed_always = false;   // else never more than the UART's speed
  int no_answer_rings = 10;           // rings before an unanswered caller is sent off
};

enum class CallState {
  kNone,       // on hook, no caller
  kRinging,    // a caller waits for an answer
  kConnected,  // carrier up
};

// Ring cadence: RI on for 1 s, then off for 3 s, one RING result per ring.
constexpr int64_t kRingOnMs = 1000;
constexpr int64_t kRingOffMs = 3000;

struct RingCadence {
  bool ri = false;           // the RI line right now
  int64_t next_change_ms = 0;  // when RI changes next
};

// +++ detection in data mode.
struct EscapeGuard {
  int64_t last_byte_ms = 0;  // last byte from the UART in data mode
  int pluses = 0;            // escape characters seen in a row, each in time
  int64_t last_plus_ms = 0;
};

// The command line being typed in command mode.
struct CommandInput {
  enum class Stage { kWantA, kWantT, kBody } stage = Stage::kWantA;
  std::string body;       // what follows "AT"
  std::string last_line;  // for "A/"
};

// Why the modem sent its caller off.
enum class ModemHangUp { kNone, kDtr, kAth, kNoAnswer };

struct Modem {
  ModemSettings settings;
  ModemProfile profile;         // E V Q X M &C &D and the S-registers in force
  ModemProfile stored_profile;  // what ATZ restores (AT&W sets it)

  CallState call = CallState::kNone;
  bool online = false;    // data mode (only while Connected)
  bool off_hook = false;  // ATH1: the line is busy
  uint32_t connected_speed = 0;

  uint8_t uart_mcr = 0;  // last 'C' from the UART (kept when its client goes away)
  // A call has ended and the node has not yet raised DTR again after its hang-up:
  // the line stays busy, so a new call does not ring into the hang-up sequence.
  bool awaiting_dtr = false;
  uint32_t uart_speed_bps = 0;  // 0 until an 'L' arrived

  RingCadence ring;
  EscapeGuard escape;
  CommandInput input;

  // Outputs, drained by the owner.
  std::string to_uart;       // bytes for the UART to receive
  std::string to_caller;     // bytes for the caller (before any telnet encoding)
  bool hang_up_caller = false;  // close the caller's connection after to_caller
  ModemHangUp hang_up_reason = ModemHangUp::kNone;  // why, when hang_up_caller
};

void InitModem(Modem& modem, const ModemSettings& settings);

// From the UART side.
void ModemUartData(Modem& modem, const std::string& bytes, int64_t now_ms);
void ModemUartControl(Modem& modem, uint8_t mcr, int64_t now_ms);
void ModemUartSettings(Modem& modem, const LineSettings& settings);
// A new program took the UART: a hang-up the last one left unfinished is over.
void ModemUartConnected(Modem& modem);

// From the caller side.
// Whether the modem would ring for a new caller: on hook, not busy, no call, DTR high
// (and raised again since the last call ended).
bool ModemCanTakeCall(const Modem& modem);
// A caller arrives: the modem starts ringing. Call only when ModemCanTakeCall.
void ModemIncomingCall(Modem& modem, int64_t now_ms);
// Whether caller bytes are wanted now (data mode); otherwise they wait in the network.
bool ModemTakesCallerData(const Modem& modem);
void ModemCallerData(Modem& modem, const std::string& bytes, int64_t now_ms);
// The caller hung up (the connection closed).
void ModemCallerGone(Modem& modem, int64_t now_ms);

// Timers: ring cadence, the escape guard time.
void ModemTick(Modem& modem, int64_t now_ms);
// The time of the next timer, or -1 when none runs.
int64_t ModemNextDeadline(const Modem& modem);

// The modem's status lines as the 'S' frame carries them (CTS, DSR, RI, DCD).
uint8_t ModemStatusBits(const Modem& modem);

// What CONNECT reports on this line now.
uint32_t ModemConnectSpeed(const Modem& modem);

}  // namespace zun
