// What the external-programs subsystem offers: doors hung on menu commands (code 16 run
// as a child, code 31 through the sysop's batch file) with the DORINFO1.DEF drop file,
// the sysop's DOS shell, the F3 and F4 batch files, and for every part that starts an
// outside program, COMMAND.COM on the session's line.
#pragma once
#include <string>
#include <vector>

#include "pc/command_com.h"

namespace zun {

// ---- Outside programs in this session ----------------------------------------------
// Remote caller: the program's stdin and stdout are the caller's line (bridged through
// the serial driver, which stays installed); local session: the host terminal.
ChildIo SessionChildIo();
// COMMAND.COM with the command tail ("/C ZMS.BAT 1 2400 C:\FILES\X.ZIP"), on the
// session's line, waiting for its end. Callers' words go in only as arguments of a
// batch file or of COPY, never into a shell line.
CommandComResult RunSessionCommand(const std::string& tail);
// The same for a transfer protocol's batch file: the protocol's bytes are not copied
// onto the local screen.
CommandComResult RunSessionTransfer(const std::string& tail);

// ---- Doors ----------------------------------------------------------------------------
// A name cut at its first blank: first name before it (empty without a blank), last
// name after it (the whole name without a blank), at most 20 characters.
struct NameParts {
  std::string first, last;
};
NameParts SplitName(const std::string& name);
// The drop files' lines for the current caller and call: DORINFO1.DEF's 12 (system
// and sysop names from the configuration), DOOR.SYS's 52, DOOR32.SYS's 11 (comm type
// 0 local or 2 telnet; the line is the door's standard input and output, handle 0).
std::vector<std::string> DoorInfoLines();
std::vector<std::string> DoorSysLines();
std::vector<std::string> Door32SysLines();
// Where the drop files go (a DOS path): "" (the current directory) on a single-node
// board, NODE<suffix> when several nodes run (/MU), so each door sees its own caller.
std::string DropDirectory();
// Writes the three drop files (CR LF lines) there, making the directory when missing;
// write failures are not reported.
void WriteDoorInfo();
// Runs "/C " + argument on the session's line with ZUN_DROP_DIR naming the drop
// directory, which is also the door's current directory; a program named relative to
// the board is still found from there.
CommandComResult RunDoorCommand(const std::string& argument);
// Menu code 16: the menu command's Argument runs as "/C " + Argument; the minutes it
// took come off the caller's time.
void RunDoor(const std::string& argument);
// Menu code 31: USER<suffix>.OUT and DO<suffix>.BAT are written and the node ends with
// exit code 0, the call still up, for the sysop's batch file to run the door and
// restart the node with /C. menu_file is the menu the caller comes back to.
[[noreturn]] void RunBatchDoor(const std::string& argument, const std::string& menu_file);

// ---- The sysop's keys -------------------------------------------------------------------
// F9 (and in the chat): a shell at the console while the caller waits.
void DosShell();
// F3 and F4: the caller goes to F3.BAT (F4.BAT, locked out first), then is hung up; the
// node ends with exit code 0.
[[noreturn]] void SendToLogoffBatch();
[[noreturn]] void SendToLockoutBatch();

}  // namespace zun
