// The block path past the UART: a bridged program's bytes go to the backend in one
// piece, and its input comes from the backend's queue, not one RBR read at a time.
#include <mutex>

#include "pc/com_ports.h"
#include "pc/com_ports_internal.h"

namespace zun {
namespace {

// Device lock held.
ComPortSlot* SlotWithUart(uint16_t base) {
  for (int i = 0; i < kComPortCount; ++i) {
    ComPortSlot& slot = ComSlot(i);
    if (slot.base == base && slot.backend) return &slot;
  }
  return nullptr;
}

}  // namespace

long ComPortBlockWrite(uint16_t base, const uint8_t* bytes, size_t count) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  ComPortSlot* slot = SlotWithUart(base);
  if (!slot || !UartTransmitIdle(slot->uart)) return -1;
  return long(slot->backend->WriteBlock(bytes, count));
}

void ComPortHoldReceive(uint16_t base, bool hold) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  ComPortSlot* slot = SlotWithUart(base);
  if (!slot) return;
  UartHoldReceive(slot->uart, hold);
  RefreshComIrqLines();
}

void ComPortUnread(uint16_t base, const uint8_t* bytes, size_t count) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  ComPortSlot* slot = SlotWithUart(base);
  if (slot && count > 0) slot->backend->Unread(bytes, count);
}

long ComPortBlockRead(uint16_t base, uint8_t* bytes, size_t max) {
  std::lock_guard<std::mutex> device(ComDeviceMutex());
  ComPortSlot* slot = SlotWithUart(base);
  if (!slot) return 0;
  if (slot->uart.lsr & kLsrDataReadyMask) return -1;
  size_t n = slot->backend->ReadBlock(bytes, max);
  uint8_t mask = UartDataMask(slot->uart);
  if (mask != 0xFF)
    for (size_t i = 0; i < n; ++i) bytes[i] &= mask;
  return long(n);
}

}  // namespace zun
