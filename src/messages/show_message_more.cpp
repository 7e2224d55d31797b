// Keys during reading: the more-prompt of a long message, and the key that interrupts a
// scan or the new-mail summary.
#include <string>

#include "messages/read_loop.h"
#include "node/node.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kMorePrompt = 2;
constexpr int kMoreHelpPrompt = 3;

// The key's character: an extended key (a function or cursor key) answers nothing.
int TakeKey() {
  if (int local = ReadConsoleKey()) return local < 256 ? local : 0;
  uint8_t byte = 0;
  if (!LocalSession && ComGetChar(&byte)) return byte;
  return -1;
}

void DiscardWaitingKeys() {
  FlushKeys();
  uint8_t byte = 0;
  if (!LocalSession)
    while (ComGetChar(&byte)) {
    }
}

}  // namespace

bool TakeWaitingKey() { return TakeKey() >= 0; }

MoreAnswer AskMore() {
  std::string more = GetPrompt(kMorePrompt);
  SendText(more);
  int key;
  for (;;) {
    CheckCarrier();
    CheckTimeLeft();  // the idle log-off and the caller's minutes run here too
    if ((key = TakeKey()) >= 0) break;
    IdleWait(MsToNextSecond());
  }
  DiscardWaitingKeys();
  SendText("\r" + Blanks(int(more.size())) + "\r");
  if (key == '?') SendText(GetPrompt(kMoreHelpPrompt) + "\r\n");
  if (key == 'S' || key == 's') return MoreAnswer::kStop;
  if (key == 'N' || key == 'n') return MoreAnswer::kNonStop;
  return MoreAnswer::kGoOn;
}

}  // namespace zun
