// CheckCarrier: a caller whose carrier is gone ends the node in order.
#include "node/current_user.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "serial/serial.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

// Set while the carrier ending runs, so output on the way (a refused save writes to the
// caller) does not start it a second time.
bool ending_for_carrier = false;

}  // namespace

bool CheckCarrier() {
  if (LocalSession || ComCarrier()) return true;
  if (ending_for_carrier) return false;
  ending_for_carrier = true;
  WriteLocal("\r\n\r\n* Carrier Dropped\r\n");
  LogLine("Carrier Dropped");
  DosDelete("ZUN.DAT");
  SaveNodeState();
  if (UserNumber != 0) SaveUser();
  CloseLog();
  EndNode(0);
}

}  // namespace zun
