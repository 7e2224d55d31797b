// Menu code 16: a door run as a child of the node, the call going on when it ends.
#include "external/external.h"
#include "node/node.h"
#include "pc/crt.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RunDoor(const std::string& argument) {
  WriteDoorInfo();
  ShowTextFile("B4DOOR.TXT");
  if (!LocalSession) ComDrainOutput();
  CrtClrScr();
  SaveUser();
  int start = MinuteOfDay();
  // The outcome is not looked at: a door that fails or cannot start still costs its
  // minutes and is logged as returned.
  RunDoorCommand(argument);
  if (!LocalOnly) {
    int32_t speed = NodeConfig.LockSpeed == 1 ? NodeConfig.ModemSpeed : int32_t(SpeedFactor) * 300;
    ComSetLine(NodeConfig.ComPort, speed, 'N', 8, 1);
  }
  CurrentUser.TimeLeft = int16_t(CurrentUser.TimeLeft - MinutesBetween(start, MinuteOfDay()));
  SaveUser();
  LogLine("Returned from external program " + argument);
  CrtClrScr();
  CrtWindow(1, 1, 23, 80);
  RefreshStatusLines();
}

}  // namespace zun
