// The driver's state, shared by the program's calls and the interrupt handler (not for
// use outside src/serial, except by its tests). Fields the handler and the program
// both touch are atomics, each index with one writer (see byte_ring.h).
#pragma once
#include <atomic>
#include <cstdint>

#include "pc/interrupts.h"
#include "serial/byte_ring.h"

namespace zun {

// UART register offsets and bits the driver uses.
constexpr uint16_t kRegData = 0;  // RBR/THR, divisor low with DLAB
constexpr uint16_t kRegIer = 1;   // divisor high with DLAB
constexpr uint16_t kRegIir = 2;
constexpr uint16_t kRegLcr = 3;
constexpr uint16_t kRegMcr = 4;
constexpr uint16_t kRegLsr = 5;
constexpr uint16_t kRegMsr = 6;
constexpr uint8_t kIerTransmitEmpty = 0x02;
constexpr uint8_t kIerAll = 0x0F;  // received data, transmitter empty, line and modem status
constexpr uint8_t kLcrDlab = 0x80;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr uint8_t kMcrDtrOnly = 0x01;
constexpr uint8_t kMsrTrailingRi = 0x04;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRing = 0x40;
constexpr uint8_t kMsrCarrier = 0x80;
constexpr uint8_t kLsrTransmitterEmpty = 0x40;  // THR and the shift register both empty
constexpr uint8_t kLatchOverflow = 0x02;  // line status latch bit 1
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;

struct ComPortEntry {
  uint16_t base;
  uint8_t irq;
  uint8_t bios_byte;  // low byte put in the BIOS data area's first port word for INT 14h
};

constexpr ComPortEntry kComPortTable[4] = {
    {0x3F8, 4, 0xF8}, {0x2F8, 3, 0xF8}, {0x3E8, 4, 0xE8}, {0x2E8, 3, 0xE8}};

struct ComDriver {
  bool open = false;
  int port = 0;
  uint16_t base = 0;
  uint8_t irq = 0;
  InterruptHandler saved_vector = nullptr;
  ComPortEntry table[4] = {};

  ByteRing receive;  // handler moves the head, program the tail
  ByteRing send;     // program moves the head, handler the tail
  std::atomic<int16_t> receive_count{0};
  int16_t low_water = 0;
  int16_t high_water = 0;
  int16_t xoff_again_mark = 0;

  bool speed_lock = false;
  int16_t locked_speed = 0;
  std::atomic<bool> cts_flow{false};
  std::atomic<bool> dsr_flow{false};
  std::atomic<bool> xon_xoff_flow{false};
  bool drain_skip = false;

  std::atomic<bool> output_stopped{false};  // an XOFF came and no XON since
  std::atomic<bool> xoff_pending{false};    // the handler sends XOFF at the next THR empty
  std::atomic<bool> xoff_sent{false};       // we sent XOFF and no XON since
  std::atomic<uint8_t> line_status_latch{0};
  std::atomic<uint8_t> last_modem_status{0};
  uint16_t put_patience = 500;  // ms ComPutChar waits for room without a carrier
  bool send_given_up = false;  // a wait without a carrier gave up; none moved since
  bool stop_waiting = false;  // the call is being ended: flow held by the caller no longer holds output
  std::atomic<bool> ring_seen{false};  // RI seen without a carrier since the last look (a ring in the set-up)
};

ComDriver& Driver();
// MSR, read by every part of the driver through here: a ring seen on the way (RI on, or
// its trailing edge) is kept until ComRingSeen takes it, and a carrier clears it (the
// ring that was answered).
uint8_t ReadModemStatus(ComDriver& d);
// CTS or DSR flow control holds output back.
bool OutputHeld(const ComDriver& d, uint8_t modem_status);
// XON and XOFF from the caller under XON/XOFF flow control: they start and stop output
// and are not received. False for any other byte (interrupts off, or in the handler).
bool TakeFlowControlByte(ComDriver& d, uint8_t byte);
// The interrupt handler (installed on vector IRQ + 8).
void ComInterruptHandler();

}  // namespace zun
