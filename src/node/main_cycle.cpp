#include "node/main_cycle.h"

#include "node/node.h"
#include "node/wait_for_call.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RunMainCycle() {
  LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  SkipLines = 0;
  HideCursor();
  WaitForCall();
  Login();
  // The command loop comes next; until it is part of the node, the caller is told so,
  // the record saved and the line hung up, and the node waits for the next call.
  SendLine("");
  SendLine("This node has no menus yet. Goodbye.");
  SaveUser();
  if (!LocalSession) {
    HangUp();
  }
  LogLine("Session ended after login: the menus are not available on this node yet.");
  FlushLog();
  SaveNodeState();
}

}  // namespace zun
