// The console's BEL character. Writing BEL to the screen (through the CRT channel or
// the CON device) prints no glyph and rings the bell through this hook, which the
// speaker installs; until then the bell is silent.
#pragma once

namespace zun {

using BellHandler = void (*)();
void SetBellHandler(BellHandler handler);
// Rings the bell through the installed handler, if any.
void RingConsoleBell();

}  // namespace zun
