// The host terminal under the console: raw keyboard input on stdin, the alternate
// screen on stdout, and putting both back at exit or when a signal ends the program.
#pragma once
#include <string>

namespace zun {

// Raw mode on the descriptor (no echo, no line editing, no signals from keys, bytes as
// they come); the settings before are kept. False when it is not a terminal.
bool TtyEnterRawInput(int fd);
// The kept settings back; nothing when raw mode was not entered.
void TtyRestoreInput();

// Switches stdout to the alternate screen with line wrapping and the cursor off, and
// back; TtyReleaseScreen does nothing when the screen was not taken.
void TtyTakeScreen();
void TtyReleaseScreen();

// Whether stdout is a terminal (and not a pipe or a file).
bool StdoutIsTerminal();

// Writes all the bytes to stdout, retrying short writes.
void TtyWrite(const std::string& bytes);

// A resized terminal (SIGWINCH) is noted; TtyTakeResized says whether it happened
// since the last call. The watch is installed once.
void TtyWatchResize();
bool TtyTakeResized();

// On SIGTERM, SIGINT, SIGHUP and SIGQUIT: the terminal is put back, then the signal
// ends the program as it would have. Installed once.
void TtyInstallSignalHandlers();

}  // namespace zun
