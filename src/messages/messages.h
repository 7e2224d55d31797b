// What the message bases offer to the rest of the node.
#pragma once
#include <string>

namespace zun {

// The name of the caller's current message base, as shown by prompts (macro B).
extern std::string CurrentBaseName;

// ---- Messages between nodes (with /MU) -------------------------------------------
// Menu code 34: a one-line message appended to D:\MESSAGE.<node> of the node typed.
void SendNodeMessage();
// Menu code 35: D:\MESSAGE.<node> replaced by a log-off request, discarding waiting
// messages; the caller there is thrown off at their next menu or read prompt.
void RemoteLogoff();
// At the menu and read prompts: with /MU, shows this node's message file and deletes
// it. A log-off request in it ends the session (ShowTextFile does that).
void CheckNodeMessages();

}  // namespace zun
