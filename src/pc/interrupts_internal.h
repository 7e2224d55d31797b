// Between the interrupt system, port I/O and the device models (not for the program).
#pragma once
#include <mutex>

namespace zun {

// The lock over every device model and backend (ComDeviceMutex is this one).
std::mutex& DeviceMutex();

// Sets the level of an IRQ input of the 8259. Device lock held.
void SetIrqLine(int irq, bool level);
// Port 20h/21h. Device lock held.
uint8_t PicPortRead(int offset);
void PicPortWrite(int offset, uint8_t value);

// Runs access() as one bus cycle of the program's CPU, with the device lock held: when
// called outside a handler with interrupts on, pending interrupts are taken first.
template <class Access>
auto CpuBusCycle(Access access);

// Pieces of CpuBusCycle.
bool CpuTakesInterruptsHere();  // not in a handler, interrupts on
std::mutex& CpuMutex();
bool InterruptPendingLocked();       // device lock held
void DeliverPendingInterrupts();     // CPU lock held, device lock not held

template <class Access>
auto CpuBusCycle(Access access) {
  if (!CpuTakesInterruptsHere()) {
    std::lock_guard<std::mutex> device(DeviceMutex());
    return access();
  }
  std::lock_guard<std::mutex> cpu(CpuMutex());
  for (;;) {
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      if (!InterruptPendingLocked()) return access();
    }
    DeliverPendingInterrupts();
  }
}

}  // namespace zun
