// The PC's I/O ports (IN/OUT): the UARTs at 3F8h, 2F8h, 3E8h and 2E8h (eight
// registers each) and the 8259 at 20h/21h. A UART whose port has no backend is not
// there: its addresses read FFh and ignore writes, as do all other ports.
#pragma once
#include <cstdint>

namespace zun {

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

}  // namespace zun
