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
// Discards every waiting key.
void FlushKeys();
// Puts a key into the keyboard buffer, as if typed.
void StuffKey(PcKey key);
// True once the input has ended and every key was read: no key will ever come.
bool KeyboardInputEnded();

}  // namespace zun
