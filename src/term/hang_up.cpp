// HangUp: the line is dropped at the end of every remote call.
#include "node/node.h"
#include "serial/serial.h"
#include "term/term.h"

namespace zun {

void HangUp() {
  if (LocalSession) return;
  // DTR, RTS and OUT2 go low together, so the modem sees the hang-up at once.
  ComModemControlOff();
  ComClose(true);
}

}  // namespace zun
