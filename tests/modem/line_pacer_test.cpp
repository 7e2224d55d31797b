// Pacing at every speed: all bytes pass, no faster than the line carries them.
#include <gtest/gtest.h>

#include <string>

#include "modem/line_pacer.h"

namespace zun {
namespace {

// Runs the pacer by its own deadlines from now_ms until nothing waits; returns the time
// the last byte went and appends what was released to out.
int64_t RunPacer(LinePacer& pacer, int64_t now_ms, std::string& out) {
  for (int steps = 0; steps < 1000000; ++steps) {
    out += ReleasePaced(pacer, now_ms);
    int64_t next = PacerDeadline(pacer);
    if (next < 0) return now_ms;
    now_ms = std::max(now_ms + 1, next);
  }
  ADD_FAILURE() << "the pacer never released everything";
  return now_ms;
}

TEST(LinePacer, EverySpeedPassesEveryByteAtItsOwnRate) {
  for (uint32_t bps : {300u, 600u, 1200u, 2400u, 9600u, 19200u}) {
    SCOPED_TRACE(bps);
    LinePacer pacer;
    pacer.enabled = true;
    pacer.chars_per_second = CharsPerSecond(bps, 8, 'N', 1);

    // A key on an idle line goes at once, at any speed.
    PaceBytes(pacer, "k");
    EXPECT_EQ(ReleasePaced(pacer, 5000), "k");

    // A second later (idle again) a run of bytes takes its line time, within a burst.
    std::string run(300, 'x'), out;
    PaceBytes(pacer, run);
    int64_t end = RunPacer(pacer, 6000, out);
    EXPECT_EQ(out, run);
    double line_ms = 300 * 1000 / pacer.chars_per_second;
    EXPECT_GE(double(end - 6000), line_ms - 40);
    EXPECT_LE(double(end - 6000), line_ms + 40);
  }
}

}  // namespace
}  // namespace zun
