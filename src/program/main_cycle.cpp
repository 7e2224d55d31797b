#include "program/main_cycle.h"

#include "menus/menus.h"
#include "node/node.h"
#include "program/login.h"
#include "program/wait_for_call.h"
#include "term/term.h"
#include "users/users.h"

#include <string>

namespace zun {
namespace {

// Nobody is on the line yet: what the menu's "*" line shows goes to the local screen
// only, as for a local session, instead of ending the node as a lost carrier.
void LoadMenuBeforeCall(const std::string& name) {
  bool local = LocalSession;
  LocalSession = true;
  LoadMenu(name);
  LocalSession = local;
}

}  // namespace

void RunMainCycle() {
  LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  LoadMenuBeforeCall("MENU" + NodeSuffix + ".DEF");
  SkipLines = 0;
  HideCursor();
  WaitForCall();
  Login();
  CommandLoop();
}

}  // namespace zun
