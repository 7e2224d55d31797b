#include "pc/bios_data.h"

#include <atomic>

#include "pc/com_ports.h"

namespace zun {
namespace {
std::atomic<uint8_t> bios_data[256];
}  // namespace

uint8_t BiosDataRead8(uint16_t offset) {
  EnsureComPorts();
  return bios_data[offset & 0xFF].load();
}

void BiosDataWrite8(uint16_t offset, uint8_t value) {
  EnsureComPorts();
  bios_data[offset & 0xFF].store(value);
}

uint16_t BiosDataRead16(uint16_t offset) {
  return uint16_t(BiosDataRead8(offset) | (BiosDataRead8(uint16_t(offset + 1)) << 8));
}

void BiosDataWrite16(uint16_t offset, uint16_t value) {
  BiosDataWrite8(offset, uint8_t(value));
  BiosDataWrite8(uint16_t(offset + 1), uint8_t(value >> 8));
}

void SetBiosComBase(int port, uint16_t base) {
  uint16_t offset = uint16_t(kBiosComBaseOffset + 2 * (port - 1));
  bios_data[offset].store(uint8_t(base));
  bios_data[offset + 1].store(uint8_t(base >> 8));
}

}  // namespace zun
