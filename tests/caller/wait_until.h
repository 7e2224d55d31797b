// The one wait on a condition of the tests and the benchmarks: instead of a sleep that
// hopes something has happened, look until it has.
#pragma once
#include <algorithm>
#include <chrono>
#include <thread>

namespace zun {

// Waits (real time) until done() holds; false when timeout_ms passed first. It looks
// often at first (a condition that comes at once costs nothing) and every 20 ms at
// most later (one that takes seconds costs little).
template <typename Done>
bool WaitUntil(Done done, int timeout_ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto pause = std::chrono::microseconds(100);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace zun
