// The DOS console device CON (`DosConsole`) with an ANSI.SYS-compatible driver: bytes
// written are interpreted (cursor moves and positioning, save and restore, erase, SGR
// colours) and drawn at the hardware cursor over the whole screen, ignoring the CRT
// window: wrapping at column 80 and scrolling the whole screen at row 25. Its colours
// and a sequence left unfinished carry over to the next write, as in the driver.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

// Writes the bytes to CON. The device is always there, so this does not fail.
bool DosConsoleWrite(const std::string& bytes);
// The driver as after loading: light grey on black, no sequence pending.
void DosConsoleReset();
// The attribute the driver writes in now.
uint8_t DosConsoleAttribute();

}  // namespace zun
