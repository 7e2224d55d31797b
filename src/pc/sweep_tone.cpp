#include <cstdlib>

#include "pc/speaker.h"

namespace zun {

void SweepTone(int start_hz, int end_hz, int step_hz, int step_ms, int sweeps, int pause_ms) {
  // A step of 0 would never pass the end tone: the sweep is then the start tone alone.
  int step = std::abs(step_hz);
  int direction = end_hz < start_hz ? -1 : 1;
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    int tone = start_hz;
    PlayTone(tone, step_ms);
    while (step > 0) {
      tone += direction * step;
      PlayTone(tone, step_ms);
      if (direction > 0 ? tone > end_hz : tone < end_hz) break;
    }
    PlaySilence(pause_ms);
  }
}

}  // namespace zun
