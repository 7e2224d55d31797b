// The CPU's interrupt system as the program sees it: the vector table, and processor
// interrupts off/on (CLI/STI).
//
// Hardware interrupts (from the UARTs through the 8259) are delivered asynchronously
// by a platform thread, or on the program's own thread at its next port access or STI,
// whichever comes first, as a CPU takes a pending interrupt at the next instruction.
// "Interrupts off" is a lock that delivery also takes, so a handler never runs inside
// the program's critical section, and port accesses of the program never interleave
// with a running handler. Inside a handler CLI and STI do nothing: handlers do not nest.
#pragma once
#include <cstdint>

namespace zun {

using InterruptHandler = void (*)();

// nullptr means the BIOS default: an unexpected hardware interrupt is acknowledged
// and its IRQ masked.
InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);

void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI; interrupts that came meanwhile are taken at once

}  // namespace zun
