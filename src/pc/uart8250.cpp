#include "pc/uart8250.h"

#include <algorithm>
#include <string>

#include "pc/clock.h"
#include "shared/trace.h"

namespace zun {
namespace {

// The names of the set bits, for the trace.
std::string BitNames(uint8_t bits, const char* const names[8]) {
  std::string text;
  for (int bit = 0; bit < 8; ++bit)
    if ((bits & (1 << bit)) && names[bit][0]) text += std::string(text.empty() ? "" : " ") + names[bit];
  return text.empty() ? "-" : text;
}

void TraceOutputs(uint8_t mcr) {
  static const char* const kNames[8] = {"DTR", "RTS", "OUT1", "OUT2", "LOOP", "", "", ""};
  Trace(kTraceUart, "MCR " + BitNames(mcr, kNames));
}

void TraceInputs(uint8_t lines) {
  static const char* const kNames[8] = {"", "", "", "", "CTS", "DSR", "RI", "DCD"};
  Trace(kTraceUart, "MSR " + BitNames(lines, kNames));
}

bool DivisorLatch(const Uart8250& uart) { return (uart.lcr & kLcrDivisorLatchMask) != 0; }

uint8_t DataMask(const Uart8250& uart) {
  return uint8_t((1u << (5 + (uart.lcr & kLcrWordLengthMask))) - 1);
}

// Real microseconds one character takes on the wire at the programmed speed; emulated
// time, so ZUN_CLOCK_RATE speeds a paced line up with everything else.
int64_t CharTimeUs(const Uart8250& uart) {
  ComLineSettings s = UartLineSettings(uart);
  int bits = 1 + s.data_bits + (s.parity == 'N' ? 0 : 1) + s.stop_bits;
  double emulated_ms = bits * 1000.0 / double(s.speed_bps);
  return std::max<int64_t>(1, int64_t(RealMsFor(emulated_ms) * 1000.0));
}

void PullReceived(Uart8250& uart) {
  if ((uart.lsr & kLsrDataReadyMask) || uart.receive_held) return;
  uint8_t byte;
  if (!uart.backend->Read(&byte)) return;
  // A UART framed for fewer than 8 data bits never sees the high bits (a parity bit
  // from a 7E1 terminal arrives there on an 8-bit line).
  uart.rbr = byte & DataMask(uart);
  uart.lsr |= kLsrDataReadyMask;
}

void HoldingEmptied(Uart8250& uart) {
  uart.thr_waiting = false;
  uart.lsr |= kLsrTxHoldingEmptyMask;
  uart.thr_interrupt = true;
}

// Moves the byte in THR to the line when the line (and, paced, the shift register)
// can take it.
void TryTransmit(Uart8250& uart) {
  if (!uart.thr_waiting) return;
  int64_t now = 0;
  if (uart.pace) {
    now = uart.now_us();
    if (now < uart.shift_busy_until_us) return;
  }
  if (!uart.backend->Write(uart.thr)) {
    uart.line_refused = true;
    return;
  }
  uart.line_refused = false;
  HoldingEmptied(uart);
  if (uart.pace) {
    // A timer that fired a little late keeps the schedule; an idle line starts now.
    int64_t char_us = CharTimeUs(uart);
    int64_t start = now - uart.shift_busy_until_us <= char_us ? uart.shift_busy_until_us : now;
    uart.shift_busy_until_us = start + char_us;
    uart.lsr &= uint8_t(~kLsrTxEmptyMask);
  } else {
    uart.lsr |= kLsrTxEmptyMask;
  }
}

void TellSettings(Uart8250& uart) {
  ComLineSettings now = UartLineSettings(uart);
  if (now == uart.settings_sent) return;
  uart.settings_sent = now;
  if (Tracing(kTraceUart))
    Trace(kTraceUart, "line " + std::to_string(now.speed_bps) + " bps " + std::to_string(now.data_bits) +
                          now.parity + std::to_string(now.stop_bits));
  uart.backend->Configure(now);
}

void WriteMcr(Uart8250& uart, uint8_t value) {
  uart.mcr = value & (kMcrOutputsMask | kMcrLoopMask);
  if (Tracing(kTraceUart)) TraceOutputs(uart.mcr);
  uart.backend->Control(uart.mcr & kMcrOutputsMask);
}

void WriteIer(Uart8250& uart, uint8_t value) {
  uint8_t before = uart.ier;
  uart.ier = value & 0x0F;
  // Enabling the THR-empty interrupt while THR is empty raises it at once: drivers
  // rely on that to start output.
  bool enabled_now = !(before & kIerTxHoldingEmptyMask) && (uart.ier & kIerTxHoldingEmptyMask);
  if (!(uart.ier & kIerTxHoldingEmptyMask)) uart.transmit_start_held = false;
  if (enabled_now && (uart.lsr & kLsrTxHoldingEmptyMask)) {
    if (uart.defer_transmit_start)
      uart.transmit_start_held = true;
    else
      uart.thr_interrupt = true;
  }
}

}  // namespace

void UartConnect(Uart8250& uart, ComBackend* backend, bool pace) {
  uart = Uart8250{};
  uart.backend = backend;
  uart.pace = pace;
  uart.msr_lines = backend->Status() & kMsrLinesMask;
  uart.settings_sent = UartLineSettings(uart);
  backend->Configure(uart.settings_sent);
  PullReceived(uart);
}

ComLineSettings UartLineSettings(const Uart8250& uart) {
  ComLineSettings s;
  uint32_t divisor = uart.divisor ? uart.divisor : 65536;  // a zero divisor counts 65536
  s.speed_bps = std::max<uint32_t>(1, kUartClockDivisorBase / divisor);
  s.data_bits = uint8_t(5 + (uart.lcr & kLcrWordLengthMask));
  s.stop_bits = (uart.lcr & kLcrStopBitsMask) ? 2 : 1;
  if (!(uart.lcr & kLcrParityEnableMask))
    s.parity = 'N';
  else if (uart.lcr & kLcrStickParityMask)
    s.parity = (uart.lcr & kLcrEvenParityMask) ? 'S' : 'M';
  else
    s.parity = (uart.lcr & kLcrEvenParityMask) ? 'E' : 'O';
  return s;
}

uint8_t UartIdentify(const Uart8250& uart) {
  if ((uart.ier & kIerLineStatusMask) && (uart.lsr & kLsrErrorsMask)) return kIirLineStatus;
  if ((uart.ier & kIerReceivedDataMask) && (uart.lsr & kLsrDataReadyMask)) return kIirReceivedData;
  if ((uart.ier & kIerTxHoldingEmptyMask) && uart.thr_interrupt) return kIirTxHoldingEmpty;
  if ((uart.ier & kIerModemStatusMask) && (uart.msr_deltas & 0x0F)) return kIirModemStatus;
  return kIirNoInterruptMask;
}

bool UartInterruptPending(const Uart8250& uart) {
  return !(UartIdentify(uart) & kIirNoInterruptMask);
}

uint8_t UartRead(Uart8250& uart, int offset) {
  switch (offset & 7) {
    case kUartRbrThr: {
      if (DivisorLatch(uart)) return uint8_t(uart.divisor);
      uint8_t value = uart.rbr;
      if (uart.lsr & kLsrDataReadyMask) {
        uart.lsr &= uint8_t(~kLsrDataReadyMask);
        PullReceived(uart);
      }
      return value;
    }
    case kUartIer:
      return DivisorLatch(uart) ? uint8_t(uart.divisor >> 8) : uart.ier;
    case kUartIir: {
      uint8_t iir = UartIdentify(uart);
      // Reading IIR clears a THR-empty interrupt when that is the one it reports.
      if (iir == kIirTxHoldingEmpty) uart.thr_interrupt = false;
      return iir;
    }
    case kUartLcr:
      return uart.lcr;
    case kUartMcr:
      return uart.mcr;
    case kUartLsr: {
      uint8_t value = uart.lsr;
      uart.lsr &= uint8_t(~kLsrErrorsMask);
      return value;
    }
    case kUartMsr: {
      uint8_t value = uart.msr_lines | uart.msr_deltas;
      uart.msr_deltas = 0;
      return value;
    }
    default:
      return uart.scratch;
  }
}

void UartWrite(Uart8250& uart, int offset, uint8_t value) {
  switch (offset & 7) {
    case kUartRbrThr:
      if (DivisorLatch(uart)) {
        uart.divisor = uint16_t((uart.divisor & 0xFF00) | value);
        return;
      }
      // A byte written over one the line has not taken replaces it, as on the chip.
      uart.thr = value & DataMask(uart);
      uart.thr_waiting = true;
      uart.thr_interrupt = false;
      uart.lsr &= uint8_t(~(kLsrTxHoldingEmptyMask | kLsrTxEmptyMask));
      TryTransmit(uart);
      return;
    case kUartIer:
      if (DivisorLatch(uart))
        uart.divisor = uint16_t((uart.divisor & 0x00FF) | (value << 8));
      else
        WriteIer(uart, value);
      return;
    case kUartIir:
      return;  // read only on the 8250
    case kUartLcr:
      uart.lcr = value;
      // Speed and framing are told once the divisor latch is closed again, so the
      // half-written divisor of a BIOS call never reaches the line.
      if (!DivisorLatch(uart)) TellSettings(uart);
      return;
    case kUartMcr:
      WriteMcr(uart, value);
      return;
    case kUartLsr:
    case kUartMsr:
      return;  // writable only in factory test modes
    default:
      uart.scratch = value;
  }
}

bool UartStartTransmit(Uart8250& uart) {
  if (!uart.transmit_start_held) return false;
  uart.transmit_start_held = false;
  if ((uart.ier & kIerTxHoldingEmptyMask) && (uart.lsr & kLsrTxHoldingEmptyMask)) uart.thr_interrupt = true;
  return true;
}

void UartReceiveReady(Uart8250& uart) { PullReceived(uart); }

void UartLinesChanged(Uart8250& uart, uint8_t lines) {
  lines &= kMsrLinesMask;
  uint8_t changed = uart.msr_lines ^ lines;
  if (changed & kComLineCts) uart.msr_deltas |= kMsrDeltaCtsMask;
  if (changed & kComLineDsr) uart.msr_deltas |= kMsrDeltaDsrMask;
  if ((uart.msr_lines & kComLineRi) && !(lines & kComLineRi)) uart.msr_deltas |= kMsrTrailingRiMask;
  if (changed & kComLineDcd) uart.msr_deltas |= kMsrDeltaDcdMask;
  uart.msr_lines = lines;
  if (changed && Tracing(kTraceUart)) TraceInputs(lines);
}

void UartTransmitReady(Uart8250& uart) { TryTransmit(uart); }

void UartLineErrors(Uart8250& uart, uint8_t lsr_bits) {
  uart.lsr |= lsr_bits & kLsrErrorsMask;
  if (Tracing(kTraceUart) && (lsr_bits & kLsrErrorsMask)) {
    static const char* const kNames[8] = {"", "overrun", "parity", "framing", "break", "", "", ""};
    Trace(kTraceUart, "LSR " + BitNames(lsr_bits & kLsrErrorsMask, kNames));
  }
}

void UartHoldReceive(Uart8250& uart, bool hold) {
  uart.receive_held = hold;
  PullReceived(uart);
}

bool UartTransmitIdle(const Uart8250& uart) { return !uart.thr_waiting && !uart.pace; }

uint8_t UartDataMask(const Uart8250& uart) { return DataMask(uart); }

int64_t UartTimerDueUs(const Uart8250& uart) {
  if (!uart.pace) return -1;
  if (uart.thr_waiting) return uart.line_refused ? -1 : uart.shift_busy_until_us;
  if (!(uart.lsr & kLsrTxEmptyMask)) return uart.shift_busy_until_us;
  return -1;
}

void UartTimer(Uart8250& uart) {
  if (!uart.pace || uart.now_us() < uart.shift_busy_until_us) return;
  if (uart.thr_waiting)
    TryTransmit(uart);
  else
    uart.lsr |= kLsrTxEmptyMask;
}

}  // namespace zun
