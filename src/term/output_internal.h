// Helpers shared by the output side of the terminal (text output, status lines,
// prompts and text files); not part of the subsystem's contract.
#pragma once
#include <string>

#include "term/term.h"

namespace zun {

// The cursor on row 24 (or 25, with info_row_too): the session window's channel
// scrolls the text back off it and the cursor goes to row 23, column 1. True when it
// did; the caller redraws what the lines are to show.
bool ScrollOffStatusLines(bool info_row_too);
// Waits for a key at the console or a byte from the caller (the More prompt and the
// pause), repeating "* Carrier Dropped" while a remote carrier is missing. Gives the
// answer: the caller's last waiting byte, else the console key (0 for an extended key).
int WaitForAnswer();
// The more-prompt with the given wait for the answer (ShowTextFile waits as the pause
// does; see AskMore).
MoreAnswer AskMoreWith(int (*wait_for_answer)());

}  // namespace zun
