// Between the interrupt system, port I/O and the device models (not for the program).
#pragma once
#include <mutex>
#include <type_traits>

namespace zun {

// The lock over every device model and backend (ComDeviceMutex is this one).
std::mutex& DeviceMutex();

// Sets the level of an IRQ input of the 8259. Device lock held.
void SetIrqLine(int irq, bool level);
// Port 20h/21h. Device lock held.
uint8_t PicPortRead(int offset);
void PicPortWrite(int offset, uint8_t value);

// Runs access() as one bus cycle of the program's CPU, with the device lock held: when
// called outside a handler with interrupts on, pending interrupts are taken first, and
// one the access itself raised is taken right after it (as a CPU takes it at the next
// instruction), on this thread, so the delivery thread is not woken for it.
template <class Access>
auto CpuBusCycle(Access access);

// Whether this thread is in an interrupt handler (its port accesses are the handler's).
bool InHandlerHere();

// A platform thread that raises IRQs while working on devices (the com poller) takes
// the interrupts it raised itself once it has let go of the device lock, instead of
// waking the delivery thread: it marks itself once, and calls TakePendingInterrupts
// after each round of device work. The program's thread calls it before it waits.
void TakeInterruptsOnThisThread();
void TakePendingInterrupts();  // device lock not held
// The same for one stretch of device work of any thread, which then calls
// TakePendingInterrupts.
class TakingInterruptsHere {
 public:
  TakingInterruptsHere();
  ~TakingInterruptsHere();
  TakingInterruptsHere(const TakingInterruptsHere&) = delete;
  TakingInterruptsHere& operator=(const TakingInterruptsHere&) = delete;

 private:
  bool was_ = false;
};

// Called after a round of delivery in which a handler ran, with the CPU lock held and
// the device lock not: the devices hand on what the handler gave them (a UART's
// transmitted bytes go to the host in one piece).
void SetAfterDeliveryHook(void (*hook)());

// Pieces of CpuBusCycle.
bool CpuTakesInterruptsHere();  // not in a handler, interrupts on
std::mutex& CpuMutex();
void DeliverPendingInterrupts();     // CPU lock held, device lock not held
// Marks the CPU lock as this thread's while it lives (so raises here wake nobody).
class CpuHeldHere {
 public:
  CpuHeldHere();
  ~CpuHeldHere();
  CpuHeldHere(const CpuHeldHere&) = delete;
  CpuHeldHere& operator=(const CpuHeldHere&) = delete;

 private:
  bool was_ = false;
};

template <class Access>
auto CpuBusCycle(Access access) {
  if (!CpuTakesInterruptsHere()) {
    std::lock_guard<std::mutex> device(DeviceMutex());
    return access();
  }
  std::lock_guard<std::mutex> cpu(CpuMutex());
  CpuHeldHere held;
  DeliverPendingInterrupts();
  if constexpr (std::is_void_v<decltype(access())>) {
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      access();
    }
    DeliverPendingInterrupts();
  } else {
    decltype(access()) result;
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      result = access();
    }
    DeliverPendingInterrupts();
    return result;
  }
}

}  // namespace zun
