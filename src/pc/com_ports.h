// The PC's four serial ports. Each port's host side is chosen by ZUN_COM1..ZUN_COM4:
//   line:PATH           a zunmodem line socket (the normal set-up)
//   serial:/dev/ttyXXX  a real serial device through termios
// A port without one has no UART. ZUN_PACE=1 makes the UARTs send at their programmed
// speed instead of as fast as the line takes bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/com_backend.h"

namespace zun {

constexpr int kComPortCount = 4;

// I/O base and IRQ of COM1..COM4 on a PC.
uint16_t ComPortBase(int port);
int ComPortIrq(int port);

// Sets the ports up from the environment, once; every port access does it first.
void EnsureComPorts();

// Puts backend on COM<port> (1-4) in place of whatever it had, with a UART in its
// power-on state; nullptr takes the port's UART away. For tests and tools.
void AttachComBackend(int port, std::unique_ptr<ComBackend> backend);

// The backend a ZUN_COMn value names; nullptr with a reason when it names none.
std::unique_ptr<ComBackend> MakeComBackend(const std::string& spec, std::string& error);

// Port I/O on a UART address (device lock held): false when the address belongs to
// no serial port. Reads of an absent UART give FFh.
bool ComPortRead(uint16_t io_port, uint8_t* value);
bool ComPortWrite(uint16_t io_port, uint8_t value);
// Before the program writes io_port (device lock not held): a write of a modem-control
// register (a hang-up) comes after the output the program queued before it, so output
// held back is released and taken first.
void ComPortBeforeWrite(uint16_t io_port);

// Tells COM<port>'s far end that a transfer protocol program starts or ends (see
// ComBackend::TransferRunning); nothing on a port without a backend.
void ComTransferRunning(int port, bool running);
// Tells COM<port>'s far end of a login's step (ComBackend::SignalNodeEvent).
void ComNodeEvent(int port, NodeEvent event);

// The block path of a program bridged to the caller's line, past the UART's registers
// (com_block.cpp; the device lock is taken inside). The serial driver uses it while its
// own queues are empty, with interrupts off.
// Bytes for the line, given to the backend at once when the UART has nothing of its
// own left to send: how many it took, or -1 (the UART still holds a byte, or paces).
long ComPortBlockWrite(uint16_t base, const uint8_t* bytes, size_t count);
// Holds reception, so received bytes wait in the backend, or lets the UART take them.
void ComPortHoldReceive(uint16_t base, bool hold);
// Received bytes straight from the backend once the UART's RBR is empty: how many, or
// -1 while RBR still holds one (its interrupt takes it first).
long ComPortBlockRead(uint16_t base, uint8_t* bytes, size_t max);
// Bytes taken by ComPortBlockRead that the program never used: the backend gives them
// to the UART again before anything that came after them.
void ComPortUnread(uint16_t base, const uint8_t* bytes, size_t count);

// The BIOS data area word of a port, kept by the port set-up (bios_data.cpp).
void SetBiosComBase(int port, uint16_t base);

}  // namespace zun
