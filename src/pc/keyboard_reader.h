// The keyboard's host side: a thread that reads a descriptor, decodes the bytes and
// hands the keys over. Used by keyboard.cpp only.
#pragma once
#include <vector>

#include "pc/keyboard_decoder.h"

namespace zun {

// Receives decoded keys; ended is true once, when the input has ended.
using KeySink = void (*)(const std::vector<PcKey>& keys, bool ended);

// Real milliseconds an ESC waits for the rest of a sequence.
constexpr int kEscapeWaitMs = 50;

// Starts the reader thread; false when one already runs or it cannot be set up.
bool StartKeyReader(int fd, bool terminal, KeySink sink);
// Stops and joins the thread and restores the terminal.
void StopKeyReader();
// Parks the thread outside read() and restores the terminal, until resumed.
void SuspendKeyReader();
void ResumeKeyReader();

}  // namespace zun
