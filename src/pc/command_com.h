// COMMAND.COM, the DOS command interpreter, as the platform provides it: the node runs
// it for doors, transfer batch files, F3.BAT and F4.BAT and the DOS shell, and waits.
//
// The command tail is what DOS passes after the program name:
//   "/C X.BAT args"  the batch file X.BAT, found case-insensitively in the current
//                    directory (or at the DOS path given), runs with /bin/sh, each
//                    argument one argv element ($1 $2 $3 ...), never re-read by a
//                    shell. An argument written as a DOS path (a drive letter or a
//                    backslash in it) arrives as the host path it names. "X" alone
//                    finds X.BAT when no file X is there.
//   "/C COPY a b"    the built-in copy on DOS paths; b may be a directory or left out.
//   "/C line"        any other line runs through /bin/sh -c as written, its first word
//                    looked up in the current directory first (any case), then on PATH.
//   ""               an interactive shell ($SHELL, else /bin/sh), always on the host
//                    terminal, never on a caller's line.
// The interpreter's own messages ("Bad command or file name", COPY's count) go to the
// local screen through CON, as on a PC.
//
// Where the program's standard input and output go (ChildIo):
//   host terminal    the console is suspended and the program gets the terminal (and
//                    its foreground) until it ends; the screen is redrawn afterwards.
//   caller's line    stdin and stdout are a socket bridged to the line while the
//                    program runs: the caller's bytes go in, the program's bytes go out
//                    to the caller and onto the local screen (through CON, unless
//                    show_output is off), 8-bit clean; its stderr goes to the local
//                    screen only. Bytes the caller sends after the program ended stay
//                    with the line for the node. A carrier drop sends SIGHUP to the
//                    program's process group, then SIGTERM two seconds later and
//                    SIGKILL three seconds after that.
#pragma once
#include <cstdint>
#include <string>

#include "pc/child_bridge.h"

namespace zun {

struct ChildIo {
  const ChildLine* line = nullptr;  // the caller's line; nullptr: the host terminal
  // On the caller's line, the program's output shows on the local screen too; not for
  // a protocol program, whose bytes would only scramble it (its stderr still shows).
  bool show_output = true;
};

struct CommandComResult {
  // Not 0 when the program could not be started at all: the DOS error number (2 file
  // not found, 4 too many open files, 5 access denied, 8 not enough memory).
  int dos_error = 0;
  // The program's exit code (ERRORLEVEL) otherwise: 127 for a command found nowhere,
  // 128 + n for a program ended by signal n.
  int exit_code = 0;
};

// Runs COMMAND.COM with the command tail and waits for it to end.
CommandComResult RunCommandCom(const std::string& tail, ChildIo io);

// The current directory of the node (a host path), and changing back to it after the
// DOS shell; false when it cannot be entered.
std::string DosGetCurrentDirectory();
bool DosSetCurrentDirectory(const std::string& directory);

// SET NAME=VALUE: the environment every program started afterwards gets.
void DosSetEnvironment(const std::string& name, const std::string& value);

}  // namespace zun
