// The first 8259 interrupt controller of the PC (IRQ 0-7, vectors 08h-0Fh): the mask
// register at port 21h, end-of-interrupt and the IRR/ISR reads at port 20h. Requests
// are edge-triggered as on the PC: a rising IRQ line latches a request, a line that
// falls before the CPU took the request withdraws it. In fully nested mode a request
// waits while an IRQ of equal or higher priority (lower number) is in service.
#pragma once
#include <cstdint>

namespace zun {

constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint8_t kPicNonSpecificEoi = 0x20;
constexpr uint8_t kPicFirstVector = 0x08;

struct Pic8259 {
  uint8_t imr = 0xB8;  // as the BIOS leaves it: timer, keyboard, cascade, floppy enabled
  uint8_t irr = 0;
  uint8_t isr = 0;
  uint8_t lines = 0;  // current level of each IRQ input
  bool read_isr = false;  // OCW3 chose ISR for reads of port 20h (else IRR)
};

void PicSetLine(Pic8259& pic, int irq, bool level);
// The IRQ the CPU would be interrupted with now, or -1.
int PicPending(const Pic8259& pic);
// The CPU's acknowledge: the pending IRQ moves from IRR to ISR; -1 when none.
int PicAcknowledge(Pic8259& pic);
// offset 0 is port 20h, 1 is port 21h.
uint8_t PicRead(const Pic8259& pic, int offset);
void PicWrite(Pic8259& pic, int offset, uint8_t value);

}  // namespace zun
