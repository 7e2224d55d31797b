#include "pc/pic8259.h"

namespace zun {

void PicSetLine(Pic8259& pic, int irq, bool level) {
  uint8_t bit = uint8_t(1u << (irq & 7));
  bool was = (pic.lines & bit) != 0;
  if (level == was) return;
  if (level) {
    pic.lines |= bit;
    pic.irr |= bit;
  } else {
    pic.lines &= uint8_t(~bit);
    pic.irr &= uint8_t(~bit);
  }
}

int PicPending(const Pic8259& pic) {
  for (int irq = 0; irq < 8; ++irq) {
    uint8_t bit = uint8_t(1u << irq);
    if (pic.isr & bit) return -1;  // this one and everything below it must wait
    if ((pic.irr & bit) && !(pic.imr & bit)) return irq;
  }
  return -1;
}

int PicAcknowledge(Pic8259& pic) {
  int irq = PicPending(pic);
  if (irq < 0) return -1;
  uint8_t bit = uint8_t(1u << irq);
  pic.irr &= uint8_t(~bit);
  pic.isr |= bit;
  return irq;
}

uint8_t PicRead(const Pic8259& pic, int offset) {
  if (offset & 1) return pic.imr;
  return pic.read_isr ? pic.isr : pic.irr;
}

void PicWrite(Pic8259& pic, int offset, uint8_t value) {
  if (offset & 1) {
    pic.imr = value;
    return;
  }
  if (value & 0x10) return;  // ICW1: re-initialisation is not modelled
  if (value & 0x08) {        // OCW3
    if (value & 0x02) pic.read_isr = (value & 0x01) != 0;
    return;
  }
  // OCW2
  uint8_t command = value & 0xE0;
  if (command == 0x20) {  // non-specific EOI: the highest-priority IRQ in service
    for (int irq = 0; irq < 8; ++irq) {
      uint8_t bit = uint8_t(1u << irq);
      if (pic.isr & bit) {
        pic.isr &= uint8_t(~bit);
        break;
      }
    }
  } else if (command == 0x60) {  // specific EOI
    pic.isr &= uint8_t(~(1u << (value & 7)));
  }
}

}  // namespace zun
