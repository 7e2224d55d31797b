// The block path of a program bridged to the caller's line: its chunks go to the line
// in one piece while the driver has nothing of its own queued and no flow control
// holds output, and the caller's bytes come to it straight from the line. Whatever
// the driver holds goes first, so nothing is reordered; interrupts are off while the
// queues are looked at, so the handler cannot move a byte in between.
#include "pc/com_ports.h"
#include "pc/interrupts.h"
#include "pc/portio.h"
#include "serial/driver_state.h"
#include "serial/serial.h"

namespace zun {
namespace {

// Interrupts off. Bytes into the send queue, as many as fit.
size_t QueueSome(ComDriver& d, const uint8_t* bytes, size_t count) {
  size_t n = 0;
  for (; n < count; ++n) {
    uint16_t head = d.send.head;
    uint16_t next = RingNext(d.send, head);
    if (next == d.send.tail) break;
    d.send.bytes[head] = bytes[n];
    d.send.head = next;
  }
  if (n > 0) {
    uint8_t ier = PortIn(d.base + kRegIer);
    if (!(ier & kIerTransmitEmpty)) PortOut(d.base + kRegIer, ier | kIerTransmitEmpty);
  }
  return n;
}

// Interrupts off. Output may bypass the send queue now.
bool BlockSendAllowed(ComDriver& d) {
  if (!RingEmpty(d.send) || d.output_stopped || d.xoff_pending) return false;
  if (!d.cts_flow && !d.dsr_flow) return true;
  uint8_t modem_status = ReadModemStatus(d);
  d.last_modem_status = modem_status;
  return !OutputHeld(d, modem_status);
}

}  // namespace

void ComBridgeBegin() {
  ComDriver& d = Driver();
  if (d.open) ComPortHoldReceive(d.base, true);
}

void ComBridgeEnd() {
  ComDriver& d = Driver();
  if (d.open) ComPortHoldReceive(d.base, false);
}

size_t ComSendSome(const uint8_t* bytes, size_t count) {
  ComDriver& d = Driver();
  if (!d.open) return count;  // as ComPutChar: nowhere to go
  DisableInterrupts();
  long n = BlockSendAllowed(d) ? ComPortBlockWrite(d.base, bytes, count) : -1;
  if (n < 0) n = long(QueueSome(d, bytes, count));
  EnableInterrupts();
  return size_t(n);
}

void ComGiveBack(const uint8_t* bytes, size_t count) {
  ComDriver& d = Driver();
  if (d.open) ComPortUnread(d.base, bytes, count);
}

size_t ComReceiveSome(uint8_t* bytes, size_t max) {
  ComDriver& d = Driver();
  size_t n = 0;
  while (n < max && ComGetChar(&bytes[n])) ++n;
  if (n > 0 || max == 0 || !d.open) return n;
  DisableInterrupts();
  long got = RingEmpty(d.receive) ? ComPortBlockRead(d.base, bytes, max) : 0;
  for (long i = 0; i < got; ++i)
    if (!TakeFlowControlByte(d, bytes[i])) bytes[n++] = bytes[i];
  EnableInterrupts();
  return n;
}

}  // namespace zun
