#include "pc/bios_serial.h"

#include "pc/bios_data.h"
#include "pc/portio.h"
#include "pc/uart8250.h"

namespace zun {
namespace {
// Divisors of the eight BIOS speeds, 110 to 9600 bps.
constexpr uint16_t kBiosDivisors[8] = {1047, 768, 384, 192, 96, 48, 24, 12};
}  // namespace

uint16_t BiosSerialInit(uint8_t port_index, uint8_t code) {
  if (port_index > 3) return 0x8000;
  uint16_t base = BiosDataRead16(uint16_t(kBiosComBaseOffset + 2 * port_index));
  if (base == 0) return 0x8000;
  uint16_t divisor = kBiosDivisors[code >> 5];
  PortOut(uint16_t(base + kUartLcr), kLcrDivisorLatchMask);
  PortOut(uint16_t(base + kUartRbrThr), uint8_t(divisor));
  PortOut(uint16_t(base + kUartIer), uint8_t(divisor >> 8));
  // Bits 4-0 of the code are the LCR's parity, stop-bit and word-length bits.
  PortOut(uint16_t(base + kUartLcr), code & 0x1F);
  uint8_t line_status = PortIn(uint16_t(base + kUartLsr));
  uint8_t modem_status = PortIn(uint16_t(base + kUartMsr));
  return uint16_t((line_status << 8) | modem_status);
}

}  // namespace zun
