// The PC keyboard. Keys come from the host's standard input: a terminal is put in raw
// mode (and restored at exit), a pipe or file is read as it comes; a reader thread
// decodes the bytes into PC keys (see keyboard_decoder.h) and queues them, waking
// IdleWait. At the end of the input no more keys come, and nothing spins.
//
// Tests drive it through a pipe on stdin: "\x1bOP" is F1, "\x1b[A" Up, "\x1b[1;5D"
// Ctrl+Left, "\x1bt" Alt+T, a lone "\x1b" (nothing after it for 50 ms, or the end of
// the input) is ESC, "\n" or "\r\n" is Enter.
#pragma once
#include "pc/keyboard_decoder.h"

namespace zun {

// Starts reading standard input; does nothing when already reading.
void KeyboardStart();
// Starts reading the given descriptor instead (terminal: put it in raw mode and decode
// UTF-8); for tests and tools.
void KeyboardStartOn(int fd, bool terminal);
// Stops the reader, restores the terminal and discards waiting keys.
void KeyboardStop();
// Hands the input over to a child program: the reader stops reading and the terminal
// gets its own settings back, until KeyboardResume.
void KeyboardSuspend();
void KeyboardResume();

// True when a key is waiting.
bool KeyPressed();
// The next key, waiting for one: the character, or 0 and then (on the next call) the
// extended code.
int ReadKey();
// 0 when no key is waiting; else the character, or the extended code times 256.
int ReadConsoleKey();
// The character keys the program acts on, from the console or a caller's line; Rubout
// (DEL) is what many terminals send for Backspace.
constexpr int kKeyBackspace = 8, kKeyEnter = 13, kKeyEsc = 27, kKeyRubout = 127;
// The extended keys the program acts on, as ReadConsoleKey gives them.
constexpr int kKeyF1 = 0x3B00, kKeyF2 = 0x3C00, kKeyF3 = 0x3D00, kKeyF4 = 0x3E00, kKeyF5 = 0x3F00;
constexpr int kKeyF6 = 0x4000, kKeyF7 = 0x4100, kKeyF8 = 0x4200, kKeyF9 = 0x4300, kKeyF10 = 0x4400;
constexpr int kKeyUp = 0x4800, kKeyLeft = 0x4B00, kKeyRight = 0x4D00, kKeyDown = 0x5000;
constexpr int kKeyCtrlLeft = 0x7300, kKeyCtrlRight = 0x7400;
constexpr int kKeyAltR = 0x1300, kKeyAltT = 0x1400;
// Discards every waiting key.
void FlushKeys();
// Puts a key into the keyboard buffer, as if typed.
void StuffKey(PcKey key);
// True once the input has ended and every key was read: no key will ever come.
bool KeyboardInputEnded();

}  // namespace zun
