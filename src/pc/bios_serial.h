// The BIOS serial service, interrupt 14h. Function 0 initialises a port: the code
// byte gives the speed (bits 7-5: 110, 150, 300, 600, 1200, 2400, 4800, 9600 bps),
// parity (bits 4-3: x0 none, 01 odd, 11 even), stop bits (bit 2: 2) and word length
// (bits 1-0: 5-8 data bits). The port is the one whose base address stands in the
// BIOS data area word for that index.
#pragma once
#include <cstdint>

namespace zun {

// INT 14h, AH=0, AL=code, DX=port_index. Returns AX: line status in AH and modem
// status in AL; a port index above 3, or one whose address word is 0, returns 8000h
// (time-out) and programs nothing.
uint16_t BiosSerialInit(uint8_t port_index, uint8_t code);

}  // namespace zun
