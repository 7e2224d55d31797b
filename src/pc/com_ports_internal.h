// The port slots, shared by the port set-up and the com poller thread.
#pragma once
#include <cstdint>
#include <memory>

#include "pc/com_backend.h"
#include "pc/uart8250.h"

namespace zun {

struct ComPortSlot final : ComBackendSink {
  int number = 0;  // 1-4
  uint16_t base = 0;
  int irq = 0;
  std::unique_ptr<ComBackend> backend;
  Uart8250 uart;
  uint32_t generation = 0;  // changes with every attach, so stale poll results are dropped

  void ReceiveReady() override;
  void LinesChanged(uint8_t lines) override;
  void TransmitReady() override;
  void LineErrors(uint8_t lsr_bits) override;
};

// Device lock held for both.
ComPortSlot& ComSlot(int index);  // 0-3
// Brings the IRQ lines to the 8259 up to date with the UARTs (OUT2 gates each).
void RefreshComIrqLines();

void StartComPoller();

// Output the program held back in its send queue (see Uart8250::transmit_start_held):
// its interrupts raised now. The Locked form with the device lock held; the other
// takes the lock and then the interrupts on this thread where it can.
void ReleaseHeldOutputLocked();
void ReleaseHeldOutput();
// The poller's backstop for held output, armed when output is first held (device lock
// held for both); a no-op when armed already or not armed.
void ComPollerArmBackstop(int64_t delay_us);
void ComPollerDisarmBackstop();

}  // namespace zun
