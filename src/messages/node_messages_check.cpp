// CheckNodeMessages: at the menu and read prompts, this node's D:\MESSAGE.<suffix> is
// shown and removed. A log-off request in it ends the session inside ShowTextFile.
#include <string>

#include "messages/messages.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "term/term.h"

namespace zun {

void CheckNodeMessages() {
  if (!HasSwitch("/MU")) return;
  std::string own = "D:\\MESSAGE." + NodeSuffix;
  // Claimed under another name before it is shown: a message another node appends
  // while the caller reads (perhaps for minutes, at a More prompt) goes into a new
  // file and is shown next time, instead of being deleted unseen.
  std::string claimed = "D:\\SHOWING." + NodeSuffix;
  // Left behind when a log-off request in it ended the last session; its messages
  // were for that caller.
  DosDelete(claimed);
  if (!FileExists(own)) return;
  if (!DosRename(own, claimed)) return;
  // The skip meant for a screen must not take a message's "Message from" line.
  uint8_t skip = SkipLines;
  SkipLines = 0;
  ShowTextFile(claimed);
  SkipLines = skip;
  DosDelete(claimed);
}

}  // namespace zun
