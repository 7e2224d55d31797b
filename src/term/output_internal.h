// Helpers shared by the output side of the terminal (text output, status lines,
// prompts and text files); not part of the subsystem's contract.
#pragma once
#include <string>

#include "term/term.h"

namespace zun {

// After output that may have reached row 24 or 25: the session window scrolled clear of
// the status lines, the cursor put on row 23, column 1, and both lines rewritten.
void ProtectStatusLines();
// Waits for a key at the console or a byte from the caller (the More prompt and the
// pause), repeating "* Carrier Dropped" while a remote carrier is missing. Gives the
// answer: the caller's last waiting byte, else the console key (0 for an extended key).
int WaitForAnswer();
// The more-prompt with the given wait for the answer (ShowTextFile waits as the pause
// does; see AskMore).
MoreAnswer AskMoreWith(int (*wait_for_answer)());

}  // namespace zun
