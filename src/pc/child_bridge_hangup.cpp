// The steps after a carrier drop: SIGHUP at once, SIGTERM and SIGKILL after the grace periods.
#include <signal.h>

#include "pc/child_bridge.h"

namespace zun {

void StartHangup(HangupSteps& steps, int64_t now_ms) {
  if (steps.sent > 0 || steps.next_ms >= 0) return;  // already under way
  steps.next_ms = now_ms;
}

int HangupSignalDue(HangupSteps& steps, const HangupGrace& grace, int64_t now_ms) {
  if (steps.next_ms < 0 || now_ms < steps.next_ms) return 0;
  ++steps.sent;
  switch (steps.sent) {
    case 1:
      steps.next_ms = now_ms + grace.hup_to_term_ms;
      return SIGHUP;
    case 2:
      steps.next_ms = now_ms + grace.term_to_kill_ms;
      return SIGTERM;
    default:
      steps.next_ms = -1;
      return SIGKILL;
  }
}

}  // namespace zun
