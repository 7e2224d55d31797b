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

// ---- Doors ----------------------------------------------------------------------------
// DORINFO1.DEF's 12 lines for the current caller and call, and writing them (CR LF
// each) to the current directory; write failures are not reported.
std::vector<std::string> DoorInfoLines();
void WriteDoorInfo();
// Minutes from one minute of the day to another, across midnight when end < start.
int MinutesBetween(int start_minute, int end_minute);
// Menu code 16: the menu command's Argument runs as "/C " + Argument; the minutes it
// took come off the caller's time.
void RunDoor(const std::string& argument);
// Menu code 31: USER<suffix>.OUT and DO<suffix>.BAT are written and the node ends with
// exit code 0, the call still up, for the sysop's batch file to run the door and
// restart the node with /C.
[[noreturn]] void RunBatchDoor(const std::string& argument);

// ---- The sysop's keys -------------------------------------------------------------------
// F9 (and in the chat): a shell at the console while the caller waits.
void DosShell();
// F3 and F4: the caller goes to F3.BAT (F4.BAT, locked out first), then is hung up; the
// node ends with exit code 0.
[[noreturn]] void SendToLogoffBatch();
[[noreturn]] void SendToLockoutBatch();

}  // namespace zun
