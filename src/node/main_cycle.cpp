#include "node/main_cycle.h"

#include "menus/menus.h"
#include "node/node.h"
#include "node/wait_for_call.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RunMainCycle() {
  LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  LoadMenu("MENU" + NodeSuffix + ".DEF");
  SkipLines = 0;
  HideCursor();
  WaitForCall();
  Login();
  CommandLoop();
}

}  // namespace zun
