// The emulated clock every program of the board keeps time by: DOS date and time and a
// monotonic count for timeouts. ZUN_CLOCK=YYYY-MM-DDTHH:MM:SS sets an emulated CMOS
// clock that runs on from that moment; ZUN_CLOCK_RATE=k makes it run k emulated
// seconds per real second, and every delay and timeout scales with it, so tests of
// events and time limits need not wait. The node's waits on it are the platform's
// (pc/clock.h); the modem bank reads it here without the platform.
#pragma once
#include <cstdint>

namespace zun {

struct DosDateTime {
  int year, month, day;  // full year, 1-12, 1-31
  int hour, minute, second, hundredths;
  int day_of_week;  // 0 = Sunday
};

// The current date and time as DOS reports it.
DosDateTime GetDosDateTime();
// Emulated milliseconds since the program started; never goes back.
int64_t ClockMs();
// Real milliseconds that ms emulated milliseconds take (at least 0).
double RealMsFor(double emulated_ms);
// Emulated seconds per real second (1 unless ZUN_CLOCK_RATE says otherwise).
double ClockRate();
// Real microseconds of the host's monotonic clock, whatever the emulated clock does:
// the time base of line speeds, pacing and socket timeouts, which run in real time.
int64_t RealNowUs();

}  // namespace zun
