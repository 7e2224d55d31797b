#include "pc/com_ports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "lineproto/line_client.h"
#include "pc/com_backends.h"
#include "pc/com_ports_internal.h"
#include "pc/idle.h"
#include "pc/interrupts_internal.h"

namespace zun {
namespace {

constexpr uint16_t kBases[kComPortCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int kIrqs[kComPortCount] = {4, 3, 4, 3};

ComPortSlot* Slots() {
  // Never destroyed: the poller thread may still run while statics go away.
  static ComPortSlot* slots = [] {
    auto* s = new ComPortSlot[kComPortCount];
    for (int i = 0; i < kComPortCount; ++i) {
      s[i].number = i + 1;
      s[i].base = kBases[i];
      s[i].irq = kIrqs[i];
    }
    return s;
  }();
  return slots;
}


// Device lock held.
void Install(int port, std::unique_ptr<ComBackend> backend) {
  ComPortSlot& slot = Slots()[port - 1];
  slot.backend = std::move(backend);
  slot.uart = Uart8250{};
  ++slot.generation;
  if (slot.backend) {
    slot.backend->Attach(&slot);
    UartConnect(slot.uart, slot.backend.get(), LinePacingWanted());
  }
  SetBiosComBase(port, slot.backend ? slot.base : 0);
  RefreshComIrqLines();
}

ComPortSlot* SlotAt(uint16_t io_port) {
  for (int i = 0; i < kComPortCount; ++i) {
    ComPortSlot& slot = Slots()[i];
    if (io_port >= slot.base && io_port < slot.base + 8) return &slot;
  }
  return nullptr;
}

std::once_flag ports_once;

// Held output goes out at the latest after this many of the program's port accesses
// (one per ComPutChar: a run of bytes stays well inside any send queue), when the
// program waits, or when the backstop fires.
constexpr int kHeldAccessLimit = 256;
constexpr int64_t kBackstopUs = 2000;
int accesses_while_held = 0;  // device lock held

bool AnyOutputHeld() {
  for (int i = 0; i < kComPortCount; ++i)
    if (Slots()[i].uart.transmit_start_held) return true;
  return false;
}

// Before a program access: whether output it starts is held back. After it: count the
// access against held output, and set the backstop when output was held just now.
// Device lock held.
void BeforeAccess(ComPortSlot& slot) {
  slot.uart.defer_transmit_start = !InHandlerHere() && slot.backend->SendsInRuns();
}

void AfterAccess(bool held_before) {
  if (InHandlerHere()) return;
  bool held = AnyOutputHeld();
  if (held && !held_before) {
    accesses_while_held = 0;
    ComPollerArmBackstop(kBackstopUs);
  } else if (held && ++accesses_while_held >= kHeldAccessLimit) {
    ReleaseHeldOutputLocked();
  }
}

// After a handler ran: what it wrote goes to the host from this thread.
void FlushAfterDelivery() {
  std::lock_guard<std::mutex> device(DeviceMutex());
  for (int i = 0; i < kComPortCount; ++i)
    if (Slots()[i].backend) Slots()[i].backend->Flush();
}

}  // namespace

void ComPortSlot::ReceiveReady() {
  UartReceiveReady(uart);
  RefreshComIrqLines();
  IdleWake();
}

void ComPortSlot::LinesChanged(uint8_t lines) {
  UartLinesChanged(uart, lines);
  RefreshComIrqLines();
  IdleWake();
}

void ComPortSlot::TransmitReady() {
  UartTransmitReady(uart);
  RefreshComIrqLines();
  IdleWake();  // a bridged program's output may wait for the line (com_block.cpp)
}

void ComPortSlot::LineErrors(uint8_t lsr_bits) {
  UartLineErrors(uart, lsr_bits);
  RefreshComIrqLines();
  IdleWake();
}

ComPortSlot& ComSlot(int index) { return Slots()[index]; }

void RefreshComIrqLines() {
  bool level[8] = {};
  for (int i = 0; i < kComPortCount; ++i) {
    ComPortSlot& slot = Slots()[i];
    if (slot.backend && (slot.uart.mcr & kComOutOut2) && UartInterruptPending(slot.uart))
      level[slot.irq] = true;
  }
  SetIrqLine(3, level[3]);
  SetIrqLine(4, level[4]);
}

uint16_t ComPortBase(int port) { return kBases[(port - 1) & 3]; }
int ComPortIrq(int port) { return kIrqs[(port - 1) & 3]; }

std::mutex& ComDeviceMutex() { return DeviceMutex(); }

std::unique_ptr<ComBackend> MakeComBackend(const std::string& spec, std::string& error) {
  if (spec.rfind("line:", 0) == 0 && spec.size() > 5) return MakeLineBackend(spec.substr(5));
  if (IsTlsLineAddress(spec)) {
    TlsLineAddress address;
    std::string why;
    if (!ParseTlsLineAddress(spec, address, why)) {
      error = why;
      return nullptr;
    }
    return MakeLineBackend(spec);
  }
  if (spec.rfind("serial:", 0) == 0 && spec.size() > 7) return MakeSerialBackend(spec.substr(7));
  error = "expected line:PATH, tls:HOST:PORT/LINE or serial:DEVICE, got \"" + spec + "\"";
  return nullptr;
}

void ReleaseHeldOutputLocked() {
  bool released = false;
  for (int i = 0; i < kComPortCount; ++i) released |= UartStartTransmit(Slots()[i].uart);
  accesses_while_held = 0;
  ComPollerDisarmBackstop();
  if (released) RefreshComIrqLines();
}

void ReleaseHeldOutput() {
  {
    TakingInterruptsHere taking;
    std::lock_guard<std::mutex> device(DeviceMutex());
    if (!AnyOutputHeld()) return;
    ReleaseHeldOutputLocked();
  }
  TakePendingInterrupts();
}

void EnsureComPorts() {
  std::call_once(ports_once, [] {
    SetAfterDeliveryHook(FlushAfterDelivery);
    SetBeforeWaitHook(ReleaseHeldOutput);
    std::lock_guard<std::mutex> device(DeviceMutex());
    for (int port = 1; port <= kComPortCount; ++port) {
      std::string name = "ZUN_COM" + std::to_string(port);
      const char* spec = std::getenv(name.c_str());
      std::unique_ptr<ComBackend> backend;
      if (spec && *spec) {
        std::string error;
        backend = MakeComBackend(spec, error);
        if (!backend) std::fprintf(stderr, "zun: %s: %s\n", name.c_str(), error.c_str());
      }
      Install(port, std::move(backend));
    }
    StartComPoller();
  });
}

void AttachComBackend(int port, std::unique_ptr<ComBackend> backend) {
  if (port < 1 || port > kComPortCount) return;
  EnsureComPorts();
  {
    std::lock_guard<std::mutex> device(DeviceMutex());
    Install(port, std::move(backend));
  }
  ComPollerWake();
}

void ComTransferRunning(int port, bool running) {
  if (port < 1 || port > kComPortCount) return;
  EnsureComPorts();
  std::lock_guard<std::mutex> device(DeviceMutex());
  ComPortSlot& slot = Slots()[port - 1];
  if (slot.backend) slot.backend->TransferRunning(running);
}

void ComNodeEvent(int port, NodeEvent event) {
  if (port < 1 || port > kComPortCount) return;
  EnsureComPorts();
  std::lock_guard<std::mutex> device(DeviceMutex());
  ComPortSlot& slot = Slots()[port - 1];
  if (slot.backend) slot.backend->SignalNodeEvent(event);
}

void ComPortBeforeWrite(uint16_t io_port) {
  ComPortSlot* slot = SlotAt(io_port);
  if (slot && io_port - slot->base == kUartMcr && !InHandlerHere()) ReleaseHeldOutput();
}

bool ComPortRead(uint16_t io_port, uint8_t* value) {
  ComPortSlot* slot = SlotAt(io_port);
  if (!slot) return false;
  *value = slot->backend ? UartRead(slot->uart, io_port - slot->base) : 0xFF;
  if (AnyOutputHeld()) AfterAccess(true);
  RefreshComIrqLines();
  return true;
}

bool ComPortWrite(uint16_t io_port, uint8_t value) {
  ComPortSlot* slot = SlotAt(io_port);
  if (!slot) return false;
  bool held_before = AnyOutputHeld();
  if (slot->backend) {
    int64_t due_before = UartTimerDueUs(slot->uart);
    BeforeAccess(*slot);
    UartWrite(slot->uart, io_port - slot->base, value);
    // A paced byte sets the poller a new deadline (backends wake it themselves).
    if (UartTimerDueUs(slot->uart) != due_before) ComPollerWake();
    AfterAccess(held_before);
  }
  RefreshComIrqLines();
  return true;
}

}  // namespace zun
