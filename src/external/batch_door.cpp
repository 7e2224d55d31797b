// Menu code 31: a door through the sysop's batch file. The node hands the call over in
// USER<suffix>.OUT and DO<suffix>.BAT and ends with the line still up; started again
// with /C it takes the caller back.
#include <string>
#include <vector>

#include "external/external.h"
#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RunBatchDoor(const std::string& argument, const std::string& menu_file) {
  WriteDoorInfo();
  std::string speed = LocalSession ? "0" : SpeedText;
  if (LocalSession) SpeedText = speed;  // "0", as the file says
  WriteTextLines("USER" + NodeSuffix + ".OUT",
                 {speed, std::to_string(UserNumber), PromptFileName, menu_file,
                  std::to_string(MinuteOfDay())});
  ShowTextFile("B4DOOR.TXT");
  if (!LocalSession) ComDrainOutput();
  CrtClrScr();
  SaveUser();
  WriteTextLines("DO" + NodeSuffix + ".BAT", {argument});
  // Like every other session end that leaves the program: the node's state (this
  // call's count among it) and the log are on disk before the restart reads them.
  SaveNodeState();
  FlushLog();
  EndNode(0);
}

}  // namespace zun
