// EndCallOnWriteFault: a call ended in order when the disk refuses what it must keep.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/crt.h"
#include "pc/runtime_error.h"
#include "serial/serial.h"
#include "term/term.h"

namespace zun {

void EndCallOnWriteFault(const std::string& not_kept) {
  const std::string told = not_kept + " could not be saved: the board's disk is full.";
  LogLine("Write fault: " + told + " Call ended.");
  if (LocalSession || (ComIsOpen() && ComCarrier())) {
    SendLine("");
    SendLine(told);
    SendLine("The call ends now. Please call again later.");
  } else {
    // No line to tell: sent, the words would meet the carrier check, which would end the
    // node as a dropped carrier.
    CrtWriteLine(told);
  }
  if (!LocalSession) ComDrainOutput();
  HangUp();
  // Records rewritten in place still fit on a full disk; what does not fit ends the node
  // with the same write fault.
  if (UserNumber != 0) SaveUser();
  UserNumber = 0;
  CloseLog();
  SaveNodeState();
  CrtWriteLine("Runtime error " + std::to_string(kRuntimeErrorWriteFault));
  EndNode(kRuntimeErrorWriteFault);
}

}  // namespace zun
