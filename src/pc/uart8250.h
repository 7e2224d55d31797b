// The 8250 UART register model: what the program sees at the eight I/O addresses of a
// serial port. Received bytes come from the backend one at a time, only when RBR is
// empty; transmitted bytes go to the backend as THR is written. The interrupt output
// (INTR) follows IER and the pending conditions, in the 8250's priority order; on a PC
// OUT2 gates it onto the IRQ line, which the port's owner does.
#pragma once
#include <cstdint>

#include "pc/com_backend.h"

namespace zun {

// Register offsets from the base address.
constexpr int kUartRbrThr = 0;  // receive buffer / transmit holding; DLL with DLAB
constexpr int kUartIer = 1;     // interrupt enable; DLM with DLAB
constexpr int kUartIir = 2;     // interrupt identification (read only)
constexpr int kUartLcr = 3;
constexpr int kUartMcr = 4;
constexpr int kUartLsr = 5;
constexpr int kUartMsr = 6;
constexpr int kUartScratch = 7;

constexpr uint8_t kIerReceivedDataMask = 0x01;
constexpr uint8_t kIerTxHoldingEmptyMask = 0x02;
constexpr uint8_t kIerLineStatusMask = 0x04;
constexpr uint8_t kIerModemStatusMask = 0x08;

constexpr uint8_t kIirNoInterruptMask = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirTxHoldingEmpty = 0x02;
constexpr uint8_t kIirModemStatus = 0x00;

constexpr uint8_t kLcrWordLengthMask = 0x03;
constexpr uint8_t kLcrStopBitsMask = 0x04;
constexpr uint8_t kLcrParityEnableMask = 0x08;
constexpr uint8_t kLcrEvenParityMask = 0x10;
constexpr uint8_t kLcrStickParityMask = 0x20;
constexpr uint8_t kLcrDivisorLatchMask = 0x80;

constexpr uint8_t kMcrOutputsMask = 0x0F;  // DTR RTS OUT1 OUT2 (kComOut*)
constexpr uint8_t kMcrLoopMask = 0x10;     // stored; loopback is not modelled

constexpr uint8_t kLsrDataReadyMask = 0x01;
constexpr uint8_t kLsrOverrunMask = 0x02;
constexpr uint8_t kLsrParityErrorMask = 0x04;
constexpr uint8_t kLsrFramingErrorMask = 0x08;
constexpr uint8_t kLsrBreakMask = 0x10;
constexpr uint8_t kLsrErrorsMask = 0x1E;
constexpr uint8_t kLsrTxHoldingEmptyMask = 0x20;
constexpr uint8_t kLsrTxEmptyMask = 0x40;

constexpr uint8_t kMsrDeltaCtsMask = 0x01;
constexpr uint8_t kMsrDeltaDsrMask = 0x02;
constexpr uint8_t kMsrTrailingRiMask = 0x04;
constexpr uint8_t kMsrDeltaDcdMask = 0x08;
constexpr uint8_t kMsrLinesMask = 0xF0;  // kComLine*

constexpr uint32_t kUartClockDivisorBase = 115200;  // 1.8432 MHz / 16

struct Uart8250 {
  ComBackend* backend = nullptr;
  uint8_t rbr = 0;
  uint8_t thr = 0;
  uint8_t ier = 0;
  uint8_t lcr = 0x03;  // 8 data bits, no parity, 1 stop bit
  uint8_t mcr = 0;
  uint8_t lsr = kLsrTxHoldingEmptyMask | kLsrTxEmptyMask;
  uint8_t msr_lines = 0;   // kComLine* as the backend last reported them
  uint8_t msr_deltas = 0;  // DCTS DDSR TERI DDCD, cleared by reading MSR
  uint8_t scratch = 0;
  uint16_t divisor = 48;  // 2400 bps
  bool thr_interrupt = false;  // the THR-empty interrupt condition
  // Output started by the program (THR-empty enabled outside a handler) raises its
  // interrupt when the port's owner says so (UartStartTransmit), not at once, so the
  // program can fill its send queue first and the handler sends it in one run.
  bool defer_transmit_start = false;  // set by the owner before each program access
  bool transmit_start_held = false;
  bool thr_waiting = false;    // THR holds a byte the line has not taken yet
  bool line_refused = false;   // ...because the backend refused it (TransmitReady follows)
  // Output pacing at the programmed speed (ZUN_PACE): the shift register is busy
  // until this time, and THR moves into it only when it is free.
  bool pace = false;
  int64_t shift_busy_until_us = 0;
  int64_t (*now_us)() = &RealNowUs;
  // The settings the backend was last told, so it hears only of changes.
  ComLineSettings settings_sent;
  // Reception held for a program bridged to the line: received bytes wait in the
  // backend, which the bridge reads directly.
  bool receive_held = false;
};

// Resets the UART to its power-on state and wires it to backend (which must already
// be attached to a sink that forwards to this UART). Tells the backend the settings.
void UartConnect(Uart8250& uart, ComBackend* backend, bool pace);

uint8_t UartRead(Uart8250& uart, int offset);
void UartWrite(Uart8250& uart, int offset, uint8_t value);

// The INTR output: some enabled condition is pending.
bool UartInterruptPending(const Uart8250& uart);
// What IIR would read, without the side effect of reading it.
uint8_t UartIdentify(const Uart8250& uart);
// Speed and framing from the divisor latch and LCR.
ComLineSettings UartLineSettings(const Uart8250& uart);

// Raises the THR-empty interrupt that a start of output held back, if any; true when
// one was held.
bool UartStartTransmit(Uart8250& uart);

// Backend events (see ComBackendSink).
void UartReceiveReady(Uart8250& uart);
void UartLinesChanged(Uart8250& uart, uint8_t lines);
void UartTransmitReady(Uart8250& uart);
void UartLineErrors(Uart8250& uart, uint8_t lsr_bits);

// Holds reception (received bytes stay with the backend) or lets it go on.
void UartHoldReceive(Uart8250& uart, bool hold);
// Nothing waits in THR and output is not paced: bytes given to the backend now follow
// everything the UART transmitted.
bool UartTransmitIdle(const Uart8250& uart);
// The data bits of the programmed word length.
uint8_t UartDataMask(const Uart8250& uart);

// Pacing: when UartTimer is next due (-1: not), and the timer itself.
int64_t UartTimerDueUs(const Uart8250& uart);
void UartTimer(Uart8250& uart);

}  // namespace zun
