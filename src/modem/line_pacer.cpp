#include "modem/line_pacer.h"

#include <algorithm>
#include <cmath>

namespace zun {

namespace {

// Bytes are let go in small bursts rather than one per wake-up; a burst always has room
// for a whole character, or a line slower than one character a burst (300 and 600
// bps) would never send one.
constexpr double kBurstMs = 10;

double BurstMs(const LinePacer& pacer) { return std::max(kBurstMs, 1000 / pacer.chars_per_second); }

}  // namespace

double CharsPerSecond(uint32_t speed_bps, int data_bits, char parity, int stop_bits) {
  int bits = 1 + data_bits + (parity == 'N' ? 0 : 1) + stop_bits;
  return speed_bps == 0 ? 0 : double(speed_bps) / bits;
}

void PaceBytes(LinePacer& pacer, const std::string& bytes) { pacer.pending += bytes; }

std::string ReleasePaced(LinePacer& pacer, int64_t now_ms) {
  std::string out;
  if (pacer.pending.empty()) return out;
  if (!pacer.enabled || pacer.chars_per_second <= 0) {
    out.swap(pacer.pending);
    return out;
  }
  const double now = double(now_ms);
  // A wake-up a little late keeps the schedule (timers run in whole milliseconds); a
  // line idle for longer starts afresh.
  if (now - pacer.free_at_ms > 1000 / pacer.chars_per_second) pacer.free_at_ms = now;
  double room_ms = now + BurstMs(pacer) - pacer.free_at_ms;
  size_t n = size_t(std::floor(room_ms * pacer.chars_per_second / 1000 + 1e-9));
  n = std::min(n, pacer.pending.size());
  if (n == 0) return out;
  out = pacer.pending.substr(0, n);
  pacer.pending.erase(0, n);
  pacer.free_at_ms += double(n) * 1000 / pacer.chars_per_second;
  return out;
}

size_t PacedBacklogLimit(const LinePacer& pacer, size_t unpaced_limit) {
  if (!pacer.enabled || pacer.chars_per_second <= 0) return unpaced_limit;
  constexpr double kQueueSeconds = 0.25;
  constexpr size_t kLeastBytes = 64;  // a 300 bps line still takes a short run at once
  return std::min(unpaced_limit, std::max(kLeastBytes, size_t(pacer.chars_per_second * kQueueSeconds)));
}

int64_t PacerDeadline(const LinePacer& pacer) {
  if (pacer.pending.empty()) return -1;
  if (!pacer.enabled || pacer.chars_per_second <= 0) return 0;
  // The next burst has room for at least one byte once free_at is this close.
  double at = pacer.free_at_ms - BurstMs(pacer) + 1000 / pacer.chars_per_second;
  return int64_t(std::ceil(at));
}

}  // namespace zun
