// The interrupt handler: drains every pending condition of the UART in one entry,
// then acknowledges the 8259.
#include "pc/interrupts.h"
#include "pc/portio.h"
#include "serial/driver_state.h"

namespace zun {
namespace {

void TransmitInterruptOn(uint16_t base) {
  uint8_t ier = PortIn(base + kRegIer);
  if (!(ier & kIerTransmitEmpty)) PortOut(base + kRegIer, ier | kIerTransmitEmpty);
}

void TransmitInterruptOff(uint16_t base) {
  uint8_t ier = PortIn(base + kRegIer);
  if (ier & kIerTransmitEmpty) PortOut(base + kRegIer, ier & ~kIerTransmitEmpty);
}

void ReceivedData(ComDriver& d) {
  uint16_t base = d.base;
  TransmitInterruptOn(base);  // so that output stopped meanwhile restarts
  uint8_t byte = PortIn(base + kRegData);
  if (TakeFlowControlByte(d, byte)) return;
  if (d.line_status_latch & kLatchOverflow) return;
  uint16_t head = d.receive.head;
  uint16_t next = RingNext(d.receive, head);
  if (next == d.receive.tail) {
    d.line_status_latch |= kLatchOverflow;
    return;
  }
  d.receive.bytes[head] = byte;
  d.receive.head = next;
  int16_t count = ++d.receive_count;
  if (d.xon_xoff_flow && count >= d.high_water && (!d.xoff_sent || count == d.xoff_again_mark)) {
    d.xoff_pending = true;
    TransmitInterruptOn(base);
  }
}

void TransmitterEmpty(ComDriver& d) {
  uint16_t base = d.base;
  if (d.xoff_pending) {
    uint8_t modem_status = ReadModemStatus(d);
    d.last_modem_status = modem_status;
    if (OutputHeld(d, modem_status)) {
      TransmitInterruptOff(base);
    } else {
      PortOut(base + kRegData, kXoff);
      d.xoff_pending = false;
      d.xoff_sent = true;
    }
    return;
  }
  uint16_t tail = d.send.tail;
  if (tail == d.send.head || d.output_stopped) {
    TransmitInterruptOff(base);
    return;
  }
  uint8_t modem_status = ReadModemStatus(d);
  d.last_modem_status = modem_status;
  if (OutputHeld(d, modem_status)) {
    TransmitInterruptOff(base);
    return;
  }
  PortOut(base + kRegData, d.send.bytes[tail]);
  d.send.tail = RingNext(d.send, tail);
}

}  // namespace

uint8_t ReadModemStatus(ComDriver& d) {
  uint8_t status = PortIn(d.base + kRegMsr);
  if (status & kMsrCarrier)
    d.ring_seen = false;
  else if (status & (kMsrRing | kMsrTrailingRi))
    d.ring_seen = true;
  return status;
}

bool OutputHeld(const ComDriver& d, uint8_t modem_status) {
  return (d.dsr_flow && !(modem_status & kMsrDsr)) || (d.cts_flow && !(modem_status & kMsrCts));
}

bool TakeFlowControlByte(ComDriver& d, uint8_t byte) {
  if (!d.xon_xoff_flow || (byte != kXon && byte != kXoff)) return false;
  if (byte == kXon) {
    d.output_stopped = false;
    TransmitInterruptOn(d.base);
  } else {
    d.output_stopped = true;
  }
  return true;
}

void ComInterruptHandler() {
  ComDriver& d = Driver();
  // Lets other interrupts nest on a PC; on this platform handlers never nest, so this
  // does nothing, and the same IRQ waits for the EOI below in any case.
  EnableInterrupts();
  for (;;) {
    uint8_t iir = PortIn(d.base + kRegIir);
    if (iir & 0x01) break;  // nothing pending
    switch ((iir >> 1) & 0x03) {
      case 2:
        ReceivedData(d);
        break;
      case 1:
        TransmitterEmpty(d);
        break;
      case 3:
        // Overrun, parity, framing and break replace the latch.
        d.line_status_latch = PortIn(d.base + kRegLsr) & 0x1E;
        break;
      default:
        d.last_modem_status = ReadModemStatus(d);
        TransmitInterruptOn(d.base);  // output held by CTS or DSR may go on
        break;
    }
  }
  PortOut(kPicCommand, kEndOfInterrupt);
}

}  // namespace zun
