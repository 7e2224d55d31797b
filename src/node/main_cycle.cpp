#include "node/main_cycle.h"

#include "node/node.h"
#include "node/wait_for_call.h"
#include "term/term.h"

namespace zun {

void RunMainCycle() {
  LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  SkipLines = 0;
  HideCursor();
  WaitForCall();
  // The login and the command loop come next; until they are part of the node, a
  // caller is told so and the line is hung up, and the node waits for the next call.
  SendLine("");
  SendLine("This node does not take logins yet. Goodbye.");
  if (!LocalSession) {
    HangUp();
  }
  LogLine("Session ended before login: logins are not available on this node yet.");
  FlushLog();
  SaveNodeState();
}

}  // namespace zun
