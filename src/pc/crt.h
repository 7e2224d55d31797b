// The CRT output channel (`ConsoleOutput`), in the manner of a Pascal CRT unit: a
// current window on the screen, the current text colours, positions relative to the
// window, and text written at the hardware cursor with CR, LF, BS and BEL handled,
// wrapping at the window's right edge and scrolling inside the window.
#pragma once
#include <cstdint>
#include <string>

#include "pc/video.h"

namespace zun {

// Whole-screen window, light grey on black, cursor home; the channel is opened.
void CrtReset();

// The current window: rows top..bottom, columns left..right of the screen (1-based).
// An empty or off-screen rectangle is ignored; otherwise the cursor goes to its home.
void CrtWindow(int top, int left, int bottom, int right);
ScreenRect CrtWindowRect();

// Colours: a foreground of 16-31 (or with bit 7 set) blinks; backgrounds are 0-7.
void CrtTextColor(int foreground);
void CrtTextBackground(int background);
void CrtSetTextAttr(uint8_t attr);
uint8_t CrtTextAttr();

// Cursor positions relative to the current window; a position outside it is ignored.
void CrtGotoXY(int x, int y);
int CrtWhereX();
int CrtWhereY();

// Clears the window to blanks in the current colours, cursor home.
void CrtClrScr();
// Clears from the cursor to the window's right edge.
void CrtClrEol();

// Writes text at the cursor in the current colours.
void CrtWrite(const std::string& text);
// The text followed by CR LF.
void CrtWriteLine(const std::string& text);

// The channel as the program's output file: opened once at start-up; a write on a
// closed channel fails (false) and writes nothing, so the caller can reopen and retry.
void ConsoleOutputOpen();
void ConsoleOutputClose();
bool ConsoleOutputWrite(const std::string& text);

}  // namespace zun
