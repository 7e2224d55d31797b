#include "node/node.h"
#include "pc/exit.h"
#include "serial/serial.h"

namespace zun {

void EndNode(int code) {
  ComClose(false);
  ExitProgram(code);
}

}  // namespace zun
