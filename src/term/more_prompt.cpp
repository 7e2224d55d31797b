// The more-prompt between pages, and the keys it and the scans take from either side.
#include <cstdint>
#include <string>

#include "node/node.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

// The key's character: an extended key (a function or cursor key) answers nothing.
int TakeKey() {
  if (int local = ReadConsoleKey()) return local < 256 ? local : 0;
  uint8_t byte = 0;
  if (!LocalSession && ComGetChar(&byte)) return byte;
  return -1;
}

// The first key from either side, while the carrier check watches the line; whatever
// else waits on either side is thrown away.
int WaitForKey() {
  int key;
  for (;;) {
    CheckCarrier();
    CheckTimeLeft();  // the idle log-off and the caller's minutes run here too
    if ((key = TakeKey()) >= 0) break;
    IdleWait(MsToNextSecond());
  }
  FlushKeys();
  uint8_t byte = 0;
  if (!LocalSession)
    while (ComGetChar(&byte)) {
    }
  return key;
}

}  // namespace

bool TakeWaitingKey() { return TakeKey() >= 0; }

MoreAnswer AskMoreWith(int (*wait_for_answer)()) {
  std::string more = GetPrompt(kMorePrompt);
  SendText(more);
  int key = wait_for_answer();
  SendText("\r" + Blanks(int(more.size())) + "\r");
  if (key == '?') SendText(GetPrompt(kMoreHelpPrompt) + "\r\n");
  if (key == 'S' || key == 's') return MoreAnswer::kStop;
  if (key == 'N' || key == 'n') return MoreAnswer::kNonStop;
  return MoreAnswer::kGoOn;
}

MoreAnswer AskMore() { return AskMoreWith(WaitForKey); }

}  // namespace zun
