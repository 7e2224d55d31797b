#include "users/save_refusal.h"

#include "node/node.h"
#include "pc/crt.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

void RefuseSave() {
  // Nothing may try this save again on the way out: a carrier loss noticed while the
  // message goes out saves the caller's record, which would come back here.
  UserNumber = 0;
  LogLine("ERROR: Software Attempted to Corrupt ZUN.USR! - Aborting...");
  const char* const told = "ERROR: Attempted ZUN.USR Corrupt - Please tell sysop.";
  if (LocalSession || (ComIsOpen() && ComCarrier())) {
    SendLine("");
    SendLine(told);
    SendLine("");
  } else {
    // The line is gone already (a save after the hang-up or the carrier loss): sent,
    // the words would only meet the carrier check, which would end the node as a
    // dropped carrier and hide the refusal.
    CrtWriteLine("");
    CrtWriteLine(told);
  }
  if (!LocalSession) ComDrainOutput();
  HangUp();
  CloseLog();
  SaveNodeState();
  EndNode(0);
}

}  // namespace zun
