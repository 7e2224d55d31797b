// The modem of one line fed events from both sides: command-mode typing (AT commands,
// S-registers, A/), DTR changes, a caller arriving, typing and leaving, and time
// passing. The modem never asks to be woken in the past, says nothing to a caller it
// has not connected, and reports a connection only while a call is up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "modem/modem.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Modem modem;
  InitModem(modem, ModemSettings{});
  int64_t now = 1000;
  size_t at = 0;
  while (at < size) {
    uint8_t op = data[at++];
    size_t length = at < size ? data[at++] % 64 : 0;
    length = std::min(length, size - at);
    std::string payload(reinterpret_cast<const char*>(data + at), length);
    at += length;
    switch (op % 7) {
      case 0: ModemUartData(modem, payload, now); break;
      case 1: ModemUartControl(modem, payload.empty() ? 0 : uint8_t(payload[0]), now); break;
      case 2: if (ModemCanTakeCall(modem)) ModemIncomingCall(modem, now); break;
      case 3: if (ModemTakesCallerData(modem)) ModemCallerData(modem, payload, now); break;
      case 4: ModemCallerGone(modem, now); break;
      case 5: now += 20 * int64_t(length + 1); ModemTick(modem, now); break;
      default: {
        int64_t next = ModemNextDeadline(modem);
        if (next >= 0) {
          FuzzCheck(next >= now - 1, "the modem asks to be woken in the past");
          now = std::max(now, next);
          ModemTick(modem, now);
        }
      }
    }
    FuzzCheck(modem.online == false || modem.call == CallState::kConnected,
              "data mode without a call");
    FuzzCheck(modem.call != CallState::kNone || modem.to_caller.empty() || modem.hang_up_caller,
              "bytes for a caller there is none of");
    modem.to_uart.clear();
    modem.to_caller.clear();
    modem.hang_up_caller = false;
    ModemStatusBits(modem);
  }
  return 0;
}
