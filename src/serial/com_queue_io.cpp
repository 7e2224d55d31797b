// The program's side of the queues, and the modem-status inputs.
#include "pc/clock.h"
#include "pc/idle.h"
#include "pc/interrupts.h"
#include "pc/portio.h"
#include "serial/driver_state.h"
#include "serial/serial.h"

namespace zun {
namespace {
constexpr int kDrainWaitMs = 50;  // IdleWait wakes sooner at every interrupt
constexpr int kPutWaitMs = 10;  // the same: each byte the handler sends wakes it
constexpr int kStalledSendMs = 1000;  // no byte taken for this long: flow held or no UART
constexpr int64_t kSendWaitCheckMs = 1000;  // the minute check's turn while output is held
}  // namespace

namespace {

// The minute check (ComSetSendWaitCheck), run while a full queue waits for room.
void (*send_wait_check)() = nullptr;

// A full queue is flow held by the caller (XOFF, CTS, DSR, a line that stops reading):
// the byte waits for room as long as the carrier holds, with the minute check running,
// so time limits still end the call. Without a carrier (or once the call is being
// ended) nobody reads it: it waits only while bytes still leave, and once a wait has
// given up, the next full queue drops at once, so a dead line does not keep the node
// sending. False: no room (the byte is lost).
bool WaitForRoom(ComDriver& d) {
  uint16_t seen_tail = d.send.tail;
  int64_t progress_at = ClockMs();
  int64_t checked_at = progress_at;
  while (d.open && RingNext(d.send, d.send.head) == d.send.tail) {
    uint16_t tail = d.send.tail;
    int64_t now = ClockMs();
    bool held_by_caller = !d.stop_waiting && ComCarrier();
    if (tail != seen_tail || held_by_caller) {
      seen_tail = tail;
      progress_at = now;
      d.send_given_up = false;
    } else if (d.send_given_up || now - progress_at >= d.put_patience) {
      d.send_given_up = true;
      return false;
    }
    if (held_by_caller && now - checked_at >= kSendWaitCheckMs) {
      checked_at = now;
      if (send_wait_check) send_wait_check();  // may queue bytes of its own, or end the call
      continue;
    }
    IdleWait(kPutWaitMs);
  }
  return d.open;
}

}  // namespace

void ComSetSendWaitCheck(void (*check)()) { send_wait_check = check; }

void ComStopWaitingForRoom() { Driver().stop_waiting = true; }

void ComPutChar(uint8_t byte) {
  ComDriver& d = Driver();
  if (!d.open || !WaitForRoom(d)) return;
  // The slot is filled only now: the minute check may have queued bytes while this one
  // waited. The handler never reads the slot at the head.
  uint16_t head = d.send.head;
  d.send.bytes[head] = byte;
  d.send.head = RingNext(d.send, head);
  DisableInterrupts();
  uint8_t ier = PortIn(d.base + kRegIer);
  if (!(ier & kIerTransmitEmpty)) PortOut(d.base + kRegIer, ier | kIerTransmitEmpty);
  EnableInterrupts();
}

void ComSendString(const std::string& text) {
  for (char c : text) ComPutChar(uint8_t(c));
}

void ComSendBlock(const std::string& text) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t done = 0;
  while (done < text.size()) {
    size_t taken = ComSendSome(bytes + done, text.size() - done);
    if (taken == 0) ComPutChar(bytes[done++]);
    done += taken;
  }
}

bool ComGetChar(uint8_t* byte) {
  ComDriver& d = Driver();
  bool taken = false;
  *byte = 0;
  uint16_t tail = d.receive.tail;
  if (tail != d.receive.head) {
    *byte = d.receive.bytes[tail];
    d.receive.tail = RingNext(d.receive, tail);
    int16_t count = --d.receive_count;
    if (d.xoff_sent && count <= d.low_water) {
      ComPutChar(kXon);
      d.xoff_sent = false;
    }
    taken = true;
  }
  d.line_status_latch &= uint8_t(~kLatchOverflow);  // reception resumes after an overflow
  return taken;
}

bool ComCharReady() { return !RingEmpty(Driver().receive); }

bool ComCarrier() {
  ComDriver& d = Driver();
  return d.open && (ReadModemStatus(d) & kMsrCarrier);
}

bool ComRing() {
  ComDriver& d = Driver();
  return d.open && (ReadModemStatus(d) & kMsrRing);
}

bool ComRingSeen() {
  ComDriver& d = Driver();
  if (!d.open) return false;
  bool ringing = ReadModemStatus(d) & kMsrRing;
  return d.ring_seen.exchange(false) || ringing;
}

void ComDrainOutput() {
  ComDriver& d = Driver();
  if (d.drain_skip) return;
  if (d.stop_waiting) return ComFinishSending();  // the caller no longer holds the line
  // The queue, then the UART itself: the last byte still in THR or the shift register
  // would be cut off by the hang-up that usually follows.
  while (ComCarrier() && (!RingEmpty(d.send) || !(PortIn(d.base + kRegLsr) & kLsrTransmitterEmpty)))
    IdleWait(kDrainWaitMs);
}

void ComFinishSending() {
  ComDriver& d = Driver();
  if (!d.open) return;
  uint16_t last_tail = d.send.tail;
  int64_t last_progress = ClockMs();
  while (!RingEmpty(d.send)) {
    uint16_t tail = d.send.tail;
    int64_t now = ClockMs();
    if (tail != last_tail) {
      last_tail = tail;
      last_progress = now;
    } else if (now - last_progress >= kStalledSendMs) {
      return;
    }
    IdleWait(kDrainWaitMs);
  }
}

}  // namespace zun
