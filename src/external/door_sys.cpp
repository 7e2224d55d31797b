// DOOR.SYS (the common 52-line layout) and DOOR32.SYS (11 lines): the drop files most
// door programs of later years read, written beside DORINFO1.DEF.
#include <cstdio>
#include <string>
#include <vector>

#include "external/external.h"
#include "node/node.h"
#include "node/node_state.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr int kScreenLength = 24;
constexpr int kDoor32Local = 0;
constexpr int kDoor32Telnet = 2;
// The caller's line is the door's standard input and output: descriptor 0.
constexpr int kDoor32LineHandle = 0;

std::string YesNo(bool yes) { return yes ? "Y" : "N"; }

// The record's MM-DD-YY dates as DOOR.SYS writes them, MM/DD/YY; anything else
// (a first caller's "no calls") as 00/00/00.
std::string SlashDate(const std::string& date) {
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') return "00/00/00";
  std::string out = date;
  out[2] = out[5] = '/';
  return out;
}

std::string Kilobytes(double kb) { return std::to_string(static_cast<long>(kb < 0 ? 0 : kb)); }

// The next event of the day as HH:MM; 00:00 when there is none.
std::string NextEventTime() {
  std::string now = TimeStr().substr(0, 5);
  std::string next, first;
  for (const std::string& event : NodeConfig.EventTime) {
    std::string at = TrimRight(event).substr(0, 5);
    if (at.size() != 5) continue;
    if (first.empty() || at < first) first = at;
    if (at >= now && (next.empty() || at < next)) next = at;
  }
  if (next.empty()) next = first;
  return next.empty() ? "00:00" : next;
}

std::string ConnectSpeedText() { return LocalSession ? "0" : SpeedText; }

}  // namespace

std::vector<std::string> DoorSysLines() {
  const UserRecord& u = CurrentUser;
  std::string port = LocalSession ? "COM0:" : "COM" + std::to_string(NodeConfig.ComPort) + ":";
  std::string dte = NodeConfig.LockSpeed == 1 ? std::to_string(NodeConfig.ModemSpeed) : ConnectSpeedText();
  std::string text_dir = TrimRight(NodeConfig.TextDirectory);
  return {
      port,                                        // 1 port
      ConnectSpeedText(),                          // 2 connect speed
      "8",                                         // 3 data bits
      std::to_string(NodeNumber),                  // 4 node
      LocalSession ? "0" : dte,                    // 5 speed of the port (DTE)
      "Y",                                         // 6 screen on
      YesNo(NodeState.PrinterToggle),              // 7 printer on
      YesNo(NodeState.AlarmToggle),                // 8 page bell
      YesNo(NodeState.AlarmToggle),                // 9 caller alarm
      u.Name,                                      // 10 the caller's name
      u.From,                                      // 11 calling from
      u.Phone,                                     // 12 home phone
      u.Phone,                                     // 13 data phone
      "",                                          // 14 password: never handed to a door
      std::to_string(u.SecLevel),                  // 15 security level
      std::to_string(u.Calls),                     // 16 calls
      SlashDate(u.LastCall),                       // 17 last call
      std::to_string(int(u.TimeLeft) * 60),        // 18 seconds left
      std::to_string(u.TimeLeft),                  // 19 minutes left
      TerminalType() == 'C' ? "GR" : "NG",         // 20 graphics
      std::to_string(kScreenLength),               // 21 screen length
      YesNo(u.HelpLev != 3),                       // 22 expert
      "",                                          // 23 conferences registered in
      "0",                                         // 24 conference exited from
      "00/00/00",                                  // 25 expiry (none)
      std::to_string(UserNumber),                  // 26 record number
      "",                                          // 27 default protocol (asked each time)
      std::to_string(u.Uploads),                   // 28 uploads
      std::to_string(u.Downloads),                 // 29 downloads
      "0",                                         // 30 kilobytes down today
      "0",                                         // 31 daily kilobyte limit (none)
      u.DOB,                                       // 32 birth date
      "C:\\",                                      // 33 the board's directory
      "C:\\" + (text_dir.empty() ? "" : text_dir + "\\"),  // 34 the text directory
      TrimRight(NodeConfig.SysopName),             // 35 sysop
      u.Name,                                      // 36 alias
      NextEventTime(),                             // 37 next event
      "N",                                         // 38 error-correcting connection
      "N",                                         // 39 ANSI in NG mode
      "Y",                                         // 40 record locking
      std::to_string(NodeConfig.TextColour),       // 41 default colour
      "0",                                         // 42 time credits
      SlashDate(u.LstDLchk),                       // 43 last new-files scan
      TimeStr().substr(0, 5),                      // 44 time of this call (the door's start)
      "00:00",                                     // 45 time of the last call
      "0",                                         // 46 daily file limit (none)
      "0",                                         // 47 files down today
      Kilobytes(u.UploadKB),                       // 48 kilobytes up
      Kilobytes(u.DownloadKB),                     // 49 kilobytes down
      u.Computer,                                  // 50 comment: the caller's computer
      "0",                                         // 51 doors opened
      "0",                                         // 52 messages left
  };
}

std::vector<std::string> Door32SysLines() {
  return {
      std::to_string(LocalSession ? kDoor32Local : kDoor32Telnet),
      std::to_string(kDoor32LineHandle),
      ConnectSpeedText(),
      "ZUN-PC 2.0",
      std::to_string(UserNumber),
      CurrentUser.Name,
      CurrentUser.Name,
      std::to_string(CurrentUser.SecLevel),
      std::to_string(CurrentUser.TimeLeft),
      TerminalType() == 'C' ? "1" : "0",
      std::to_string(NodeNumber),
  };
}

}  // namespace zun
