// Pacing: bytes leave no faster than a serial line of a given speed carries them.
// Toward the UART the speed is the UART's programmed one (its 'L' frame), and no more
// than the connect speed during a call;
// toward the caller (with ZUN_PACE=1, so a 2400 bps call looks like one) the connect
// speed.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

struct LinePacer {
  bool enabled = false;
  double chars_per_second = 0;  // 0: no limit
  double free_at_ms = 0;        // when the bytes released so far have been "sent"
  std::string pending;          // bytes waiting for their turn
};

// Characters per second of a line: bits per second over start, data, parity, stop.
double CharsPerSecond(uint32_t speed_bps, int data_bits, char parity, int stop_bits);

// Takes bytes to send; with pacing off (or no speed known) they are all released.
void PaceBytes(LinePacer& pacer, const std::string& bytes);
// The bytes whose time has come.
std::string ReleasePaced(LinePacer& pacer, int64_t now_ms);
// When more bytes may go, or -1 when nothing waits.
int64_t PacerDeadline(const LinePacer& pacer);
// How many bytes may wait on this side before the other side is no longer read: about
// a quarter of a second of the line when paced, so a program that writes a whole file
// at once is held back where it writes, as by a UART, instead of minutes ahead of the
// line (a protocol program would time out waiting for its answer); unpaced_limit
// otherwise.
size_t PacedBacklogLimit(const LinePacer& pacer, size_t unpaced_limit);

}  // namespace zun
