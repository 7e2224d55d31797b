// A small program on the node's serial driver: waits for a ring, answers with ATA,
// greets the caller, echoes every byte until the caller sends Q, then hangs up.
//   ZUN_COM1=line:PATH driver_echo
#include <cstdio>
#include <string>

#include "pc/clock.h"
#include "pc/idle.h"
#include "serial/serial.h"

namespace {
using namespace zun;

bool WaitFor(bool (*condition)(), int timeout_ms) {
  int64_t deadline = ClockMs() + timeout_ms;
  while (!condition()) {
    if (ClockMs() > deadline) return false;
    IdleWait(50);
  }
  return true;
}
}  // namespace

int main() {
  ComInit(0, 0, 0, 0, 0);
  if (!ComOpen(1, 19200, 'N', 8, 1)) return 2;
  ComSendString("ATE0\r");
  if (!WaitFor(ComRing, 20000)) return 3;
  ComSendString("ATA\r");
  if (!WaitFor(ComCarrier, 20000)) return 4;
  uint8_t byte = 0;
  while (ComGetChar(&byte)) {
  }  // the CONNECT result
  ComSendString("HELLO FROM THE DRIVER\r\n");
  for (;;) {
    if (!ComCarrier()) return 5;
    if (!ComGetChar(&byte)) {
      IdleWait(100);
      continue;
    }
    if (byte == 'Q') break;
    ComPutChar(byte);
  }
  ComSendString("BYE\r\n");
  ComDrainOutput();
  ComModemControlOff();
  ComClose(true);
  return 0;
}
