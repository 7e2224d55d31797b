// The login as a whole: it joins the users subsystem's checks with the message bases'
// mail summary and the sysop's new-user scripts, so it sits above them all.
#pragma once

namespace zun {

// Identifies the caller of the call just answered (or the local or resumed caller),
// registers new callers, refuses the unwelcome by ending the node, records the call
// and runs the login steps. Returns with CurrentUser and UserNumber set.
void Login();
// Registers a caller whose name is not in Users.Idx; returns with the new record in
// CurrentUser and UserNumber set, or ends the node (closed board, rules not accepted).
void SignUpNewUser();
// The sysop's login sequence: NodeConfig LoginStep / LoginStepWhen 1 to 20.
void RunLoginSteps();

}  // namespace zun
