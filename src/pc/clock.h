// The PC's clock: the board's emulated clock (shared/clock.h: DOS date and time, the
// monotonic count, ZUN_CLOCK and ZUN_CLOCK_RATE) and the platform's fixed delays on it.
#pragma once
#include "shared/clock.h"

namespace zun {

// Waits ms emulated milliseconds.
void DelayMs(int ms);

}  // namespace zun
