/*
 * Reports a tone first and then waits out its length, so the caller is blocked until the tone is
 * over; a silence is only the wait.
 */
#include "pc/speaker.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pc/clock.h"
#include "pc/dos_file.h"

namespace zun {
namespace {
void LogTone(int frequency_hz, int duration_ms) {
  const char* log = std::getenv("ZUN_SPEAKER");
  if (log && *log) {
    if (DosFile f(std::fopen(log, "a")); f) std::fprintf(f, "%d %d\n", frequency_hz, duration_ms);
  } else if (frequency_hz > 0 && isatty(STDOUT_FILENO)) {
    // Written past stdio's buffer, so the bell is not held back until a later flush.
    ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
    (void)ignored;
  }
}
}  // namespace

void PlayTone(int frequency_hz, int duration_ms) {
  LogTone(frequency_hz, duration_ms);
  DelayMs(duration_ms);
}

void PlaySilence(int duration_ms) { DelayMs(duration_ms); }

}  // namespace zun
