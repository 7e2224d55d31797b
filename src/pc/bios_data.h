// The BIOS data area, segment 40h: the words at 40:00-40:06 hold the base addresses of
// COM1-COM4 (3F8h, 2F8h, 3E8h, 2E8h for the ports that have a backend, 0 otherwise).
// The serial BIOS (bios_serial.h) finds a port through these words, so a program that
// changes them changes which UART the BIOS programs, as on a PC.
#pragma once
#include <cstdint>

namespace zun {

constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kBiosComBaseOffset = 0x00;  // four words, COM1 first

uint8_t BiosDataRead8(uint16_t offset);
void BiosDataWrite8(uint16_t offset, uint8_t value);
uint16_t BiosDataRead16(uint16_t offset);
void BiosDataWrite16(uint16_t offset, uint16_t value);

}  // namespace zun
