// The host side of a serial port, as its UART sees it: one small character device
// (read, write, status, control, configure) whatever stands behind it: a zunmodem line
// socket, a real tty, a test peer. Backends never see UART registers; the UART never
// sees a file descriptor.
//
// Locking: every call into a backend, and every call a backend makes into its sink, is
// made with the device lock held (ComDeviceMutex). The com poller thread takes it
// around OnPollReady and OnTimer; code on any other thread that drives a backend (a
// test peer injecting bytes) takes it itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "lineproto/line_protocol.h"
#include "shared/clock.h"

namespace zun {

// Speed and framing as the UART's divisor latch and line control register give them.
struct ComLineSettings {
  uint32_t speed_bps = 2400;
  uint8_t data_bits = 8;
  char parity = 'N';  // N, E, O, M (mark) or S (space)
  uint8_t stop_bits = 1;
  bool operator==(const ComLineSettings&) const = default;
};

// Modem-status inputs, laid out as the upper nibble of the 8250 MSR.
constexpr uint8_t kComLineCts = 0x10;
constexpr uint8_t kComLineDsr = 0x20;
constexpr uint8_t kComLineRi = 0x40;
constexpr uint8_t kComLineDcd = 0x80;
// Modem-control outputs, laid out as the low bits of the 8250 MCR.
constexpr uint8_t kComOutDtr = 0x01;
constexpr uint8_t kComOutRts = 0x02;
constexpr uint8_t kComOutOut1 = 0x04;
constexpr uint8_t kComOutOut2 = 0x08;

// What a backend reports to its UART.
class ComBackendSink {
 public:
  // Received bytes are waiting; the UART takes one with Read whenever its RBR is empty.
  virtual void ReceiveReady() = 0;
  // The modem-status inputs are now `lines` (kComLine* bits).
  virtual void LinesChanged(uint8_t lines) = 0;
  // Write refused a byte earlier and would now take it.
  virtual void TransmitReady() = 0;
  // A received character had errors: 8250 LSR bits 1-4 (overrun, parity, framing, break).
  virtual void LineErrors(uint8_t lsr_bits) = 0;

 protected:
  ~ComBackendSink() = default;
};

class ComBackend {
 public:
  virtual ~ComBackend() = default;
  // Called once, before any other call.
  virtual void Attach(ComBackendSink* sink) = 0;
  // The next received byte; false when none is waiting. Bytes not yet taken stay with
  // the backend (or in the socket or tty), so host scheduling never loses any.
  virtual bool Read(uint8_t* byte) = 0;
  // One transmitted byte; false when the host side cannot take it now (TransmitReady
  // follows when it can).
  virtual bool Write(uint8_t byte) = 0;
  // The modem-status inputs (kComLine* bits).
  virtual uint8_t Status() = 0;
  // The modem-control outputs (kComOut* bits), at every MCR write of the program (a
  // backend passes on only changes), never for the UART's reset state: a backend that
  // reaches a modem connects at the first one, so a new run of the program does not
  // drop the DTR that the last run left up (a call survives a restart of the node, as
  // on a PC).
  virtual void Control(uint8_t outputs) = 0;
  // Speed and framing: once at attach, then on every change.
  virtual void Configure(const ComLineSettings& settings) = 0;

  // The block path of a program bridged to the line, past the UART: several bytes at
  // once, in order after everything written before. How many were taken (a refusal
  // is followed by TransmitReady, as for Write) / received.
  virtual size_t WriteBlock(const uint8_t* bytes, size_t count) {
    size_t n = 0;
    while (n < count && Write(bytes[n])) ++n;
    return n;
  }
  virtual size_t ReadBlock(uint8_t* bytes, size_t max) {
    size_t n = 0;
    while (n < max && Read(&bytes[n])) ++n;
    return n;
  }
  // Bytes taken by ReadBlock that the program never used: received again first.
  virtual void Unread(const uint8_t* /*bytes*/, size_t /*count*/) {}

  // Host polling by the com poller thread: a descriptor to watch (-1: none) with the
  // poll events wanted now, and a deadline on RealNowUs (shared/clock.h) for OnTimer (-1: none).
  virtual int PollFd() { return -1; }
  virtual short PollEvents() { return 0; }
  virtual void OnPollReady(short /*revents*/) {}
  virtual int64_t TimerDueUs() { return -1; }
  virtual void OnTimer() {}
  // Whether the backend hands on bytes in runs (Flush): the UART may then hold back the
  // start of the program's output until the program waits, so the handler sends the
  // whole run at once. A backend that takes each byte as it comes (a test peer) says no.
  virtual bool SendsInRuns() const { return false; }
  // Hands the bytes written since the last call to the host now, from the calling
  // thread, when the host takes them without waiting (what it does not take waits for
  // the poller). Called after an interrupt handler wrote to the UART.
  virtual void Flush() {}
  // At program exit: hands what it still holds to the host, waiting at most
  // timeout_ms real milliseconds, so the last words before a hang-up are not lost.
  virtual void FlushAtExit(int /*timeout_ms*/) {}
  // A transfer protocol program starts or ends on the line, after the bytes written
  // so far. A backend that reaches a modem bank tells it, so the bank passes the
  // program's bytes untouched (no character set translation) meanwhile.
  virtual void TransferRunning(bool /*running*/) {}
  // Something the program did that a modem bank acts on (the login asks for the name,
  // a login failed), after the bytes written so far; nothing on other backends.
  virtual void SignalNodeEvent(NodeEvent /*event*/) {}
};

// The lock over every device model and backend of the platform.
std::mutex& ComDeviceMutex();
// Makes the com poller rebuild its poll set (a backend's wishes changed from outside
// OnPollReady/OnTimer).
void ComPollerWake();

}  // namespace zun
