// Every wait of the driver (ComPutChar's 500 ms, drain and line waits) runs 50 times
// faster in this test program. Set before anything reads the clock.
#include <stdlib.h>

namespace {
[[maybe_unused]] const int clock_rate_set = setenv("ZUN_CLOCK_RATE", "50", 1);
}  // namespace
