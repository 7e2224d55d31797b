#include <vector>

#include "node/node.h"
#include "pc/dosfs.h"
#include "program/resume.h"
#include "program/wait_for_call.h"
#include "serial/serial.h"
#include "shared/text.h"

namespace zun {

ResumeInfoRecord ResumeInfo;

bool Resume() {
  std::string name = "USER" + NodeSuffix + ".OUT";
  std::vector<std::string> lines;
  if (!ReadTextLines(name, lines)) return false;
  LoadNodeState();
  DosDelete(name);
  lines.resize(5);
  long speed = ParseDecimal(TrimRight(lines[0]));
  ResumeInfo.UserNumber = TrimRight(lines[1]).empty() ? "0" : TrimRight(lines[1]);
  ResumeInfo.PromptFile = TrimRight(lines[2]);
  ResumeInfo.MenuFile = TrimRight(lines[3]);
  ResumeInfo.LeftMinute = int(ParseDecimal(TrimRight(lines[4])));
  LocalSession = speed == 0;
  // A local caller's speed counts as 2400 until the local login sets ModemSpeed.
  SetConnectSpeed(LocalSession ? 2400 : int16_t(speed));
  if (!LocalOnly) {
    ComOpen(NodeConfig.ComPort, NodeConfig.ModemSpeed, 'N', 8, 1);
    ComClose(false);
    ComOpen(NodeConfig.ComPort, NodeConfig.ModemSpeed, 'N', 8, 1);
  }
  if (LocalSession) {
    LocalUserLogin();
    return true;
  }
  if (!LocalOnly && NodeConfig.LockSpeed != 1)
    ComOpen(NodeConfig.ComPort, int(speed), 'N', 8, 1);
  LocalSession = false;
  SetConnectSpeed(int16_t(speed));
  CompleteConnection();
  return true;
}

}  // namespace zun
