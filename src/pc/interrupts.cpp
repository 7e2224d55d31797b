#include "pc/interrupts.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "pc/idle.h"
#include "pc/interrupts_internal.h"
#include "pc/pic8259.h"

namespace zun {
namespace {

struct InterruptSystem {
  std::mutex device;
  std::mutex cpu;  // held while interrupts are off, and while a handler runs
  std::condition_variable request;  // with device: an IRQ may have become deliverable
  Pic8259 pic;
  std::atomic<InterruptHandler> vectors[256] = {};
  bool line_level[8] = {};  // the IRQ inputs as last set
  std::atomic<void (*)()> after_delivery{nullptr};
  bool stopping = false;
  std::thread delivery;
  pid_t owner = 0;  // a forked child that exits has no delivery thread to stop
};

// Never destroyed: the delivery thread may still run while statics go away.
InterruptSystem& System() {
  static InterruptSystem* system = new InterruptSystem;
  return *system;
}

thread_local bool in_handler = false;
thread_local bool interrupts_off_here = false;
thread_local bool cpu_held_here = false;      // this thread holds the CPU lock
thread_local bool takes_own_interrupts = false;  // calls TakePendingInterrupts itself

// Whether an interrupt that became deliverable now is taken on this thread anyway: in a
// handler (its loop acknowledges again), with interrupts off (STI takes it), holding
// the CPU lock (the bus cycle or delivery takes it), or on a thread that takes them.
bool TakenOnThisThread() {
  return in_handler || interrupts_off_here || cpu_held_here || takes_own_interrupts;
}

void DeliveryLoop() {
  InterruptSystem& s = System();
  for (;;) {
    {
      std::unique_lock<std::mutex> device(s.device);
      s.request.wait(device, [&] { return s.stopping || PicPending(s.pic) >= 0; });
      if (s.stopping) return;
    }
    std::lock_guard<std::mutex> cpu(s.cpu);
    CpuHeldHere held;
    DeliverPendingInterrupts();
  }
}

void StopDelivery() {
  InterruptSystem& s = System();
  if (getpid() != s.owner) return;
  // A program that ends with interrupts off would keep the thread from ever stopping.
  if (interrupts_off_here) {
    interrupts_off_here = false;
    s.cpu.unlock();
  }
  {
    std::lock_guard<std::mutex> device(s.device);
    s.stopping = true;
  }
  s.request.notify_all();
  if (s.delivery.joinable()) s.delivery.join();
}

// Started with the first IRQ request. Device lock held (the thread waits for it).
void EnsureDeliveryThread() {
  InterruptSystem& s = System();
  if (s.delivery.joinable() || s.stopping) return;
  s.owner = getpid();
  s.delivery = std::thread(DeliveryLoop);
  std::atexit(StopDelivery);
}

// An IRQ may have become deliverable: the delivery thread is woken only when no thread
// at hand takes it. Device lock held.
void RequestDelivery() {
  InterruptSystem& s = System();
  EnsureDeliveryThread();
  if (!TakenOnThisThread()) s.request.notify_one();
}

}  // namespace

std::mutex& DeviceMutex() { return System().device; }
std::mutex& CpuMutex() { return System().cpu; }

bool CpuTakesInterruptsHere() { return !in_handler && !interrupts_off_here; }
bool InHandlerHere() { return in_handler; }

CpuHeldHere::CpuHeldHere() : was_(cpu_held_here) { cpu_held_here = true; }
CpuHeldHere::~CpuHeldHere() { cpu_held_here = was_; }

void TakeInterruptsOnThisThread() { takes_own_interrupts = true; }

TakingInterruptsHere::TakingInterruptsHere() : was_(takes_own_interrupts) { takes_own_interrupts = true; }
TakingInterruptsHere::~TakingInterruptsHere() { takes_own_interrupts = was_; }

void SetAfterDeliveryHook(void (*hook)()) { System().after_delivery.store(hook); }

void TakePendingInterrupts() {
  if (in_handler || interrupts_off_here || cpu_held_here) return;  // taken where it is
  InterruptSystem& s = System();
  {
    std::lock_guard<std::mutex> device(s.device);
    if (PicPending(s.pic) < 0) return;
  }
  if (s.cpu.try_lock()) {
    {
      CpuHeldHere held;
      DeliverPendingInterrupts();
    }
    s.cpu.unlock();
    return;
  }
  // Another thread holds the CPU and may have looked before this request came: the
  // delivery thread makes sure of it.
  std::lock_guard<std::mutex> device(s.device);
  if (PicPending(s.pic) >= 0) {
    EnsureDeliveryThread();
    s.request.notify_one();
  }
}

void DeliverPendingInterrupts() {
  InterruptSystem& s = System();
  bool delivered = false;
  for (;;) {
    InterruptHandler handler;
    {
      std::lock_guard<std::mutex> device(s.device);
      int irq = PicAcknowledge(s.pic);
      if (irq < 0) break;
      handler = s.vectors[kPicFirstVector + irq].load();
      if (!handler) {
        // The BIOS answer to an interrupt nobody claimed: mask it and acknowledge.
        s.pic.imr |= uint8_t(1u << irq);
        PicWrite(s.pic, 0, kPicNonSpecificEoi);
        continue;
      }
    }
    in_handler = true;
    handler();
    in_handler = false;
    delivered = true;
    // The handler may have queued bytes or seen the carrier change.
    IdleWake();
  }
  if (!delivered) return;
  if (auto hook = s.after_delivery.load()) hook();
}

void SetIrqLine(int irq, bool level) {
  InterruptSystem& s = System();
  bool rises = level && !s.line_level[irq & 7];
  s.line_level[irq & 7] = level;
  PicSetLine(s.pic, irq, level);
  if (rises && PicPending(s.pic) >= 0) RequestDelivery();
}

uint8_t PicPortRead(int offset) { return PicRead(System().pic, offset); }

void PicPortWrite(int offset, uint8_t value) {
  InterruptSystem& s = System();
  PicWrite(s.pic, offset, value);
  // An EOI or an unmask can release a waiting request.
  if (PicPending(s.pic) >= 0) RequestDelivery();
}

InterruptHandler GetInterruptVector(uint8_t vector) { return System().vectors[vector].load(); }

void SetInterruptVector(uint8_t vector, InterruptHandler handler) {
  System().vectors[vector].store(handler);
}

void DisableInterrupts() {
  if (in_handler || interrupts_off_here) return;
  System().cpu.lock();
  interrupts_off_here = true;
}

void EnableInterrupts() {
  if (in_handler || !interrupts_off_here) return;
  interrupts_off_here = false;
  {
    CpuHeldHere held;
    DeliverPendingInterrupts();
  }
  System().cpu.unlock();
}

}  // namespace zun
