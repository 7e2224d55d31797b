#include "pc/portio.h"

#include "pc/com_ports.h"
#include "pc/interrupts_internal.h"
#include "pc/pic8259.h"

namespace zun {
namespace {
bool IsPicPort(uint16_t port) { return port == kPicCommandPort || port == kPicMaskPort; }
}  // namespace

uint8_t PortIn(uint16_t port) {
  EnsureComPorts();
  return CpuBusCycle([port]() -> uint8_t {
    if (IsPicPort(port)) return PicPortRead(port - kPicCommandPort);
    uint8_t value = 0xFF;
    ComPortRead(port, &value);
    return value;
  });
}

void PortOut(uint16_t port, uint8_t value) {
  EnsureComPorts();
  ComPortBeforeWrite(port);
  CpuBusCycle([port, value] {
    if (IsPicPort(port))
      PicPortWrite(port - kPicCommandPort, value);
    else
      ComPortWrite(port, value);
  });
}

}  // namespace zun
