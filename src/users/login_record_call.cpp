// Counting the call: the caller's own prompt file, the lockout, the sysop's status lines
// and the node's last caller.
#include <string>

#include "node/node.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RecordCall() {
  std::string prompts = std::string(1, TerminalType()) + "ZUN" + NodeSuffix + ".TXT";
  if (FileExists(prompts)) LoadPrompts(prompts);

  UserRecord& u = CurrentUser;
  if (u.Lockout == 1) {
    SaveNodeState();
    SendText("\r\n");
    SendText(GetPrompt(kLockedOutPrompt));
    ComDrainOutput();
    ComDrainOutput();
    HangUp();
    CloseLog();
    EndNode(0);
  }
  ++u.Calls;

  ShowStatusLine(std::to_string(NodeNumber) + "  " + u.Name + " From: " + u.From + "  Comp: " + u.Computer);
  ShowInfoLine(u.Phone + "  Age:" + std::to_string(CallerAge(u.DOB)) + "  S=" + std::to_string(u.SecLevel) +
               "  UL=" + std::to_string(u.Uploads) + "  DL=" + std::to_string(u.Downloads));

  NodeState.LastCaller = Cut(u.Name, 40);
  NodeState.LastCallDate = DateStr();
  NodeState.LastCallTime = TimeStr();
  ++NodeState.CallCount;
  SaveNodeState();
}

}  // namespace zun
