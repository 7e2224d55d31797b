#include "users/save_refusal.h"

#include "node/node.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RefuseSave() {
  // Nothing may try this save again on the way out: a carrier loss noticed while the
  // message goes out saves the caller's record, which would come back here.
  UserNumber = 0;
  LogLine("ERROR: Software Attempted to Corrupt ZUN.USR! - Aborting...");
  SendLine("");
  SendLine("ERROR: Attempted ZUN.USR Corrupt - Please tell sysop.");
  SendLine("");
  if (!LocalSession) ComDrainOutput();
  HangUp();
  CloseLog();
  SaveNodeState();
  EndNode(0);
}

}  // namespace zun
