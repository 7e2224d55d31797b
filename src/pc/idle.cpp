#include "pc/idle.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "pc/clock.h"
#include "pc/heartbeat.h"

namespace zun {
namespace {
std::mutex idle_mutex;
std::condition_variable idle_cv;
bool idle_pending = false;
std::atomic<void (*)()> before_wait{nullptr};
}  // namespace

void SetBeforeWaitHook(void (*hook)()) { before_wait.store(hook); }

void BeforeWait() {
  MarkProgress();
  if (auto hook = before_wait.load()) hook();
}

void IdleWake() {
  {
    std::lock_guard<std::mutex> lock(idle_mutex);
    idle_pending = true;
  }
  idle_cv.notify_all();
}

void IdleWait(int max_ms) {
  BeforeWait();
  auto real = std::chrono::duration<double, std::milli>(RealMsFor(max_ms));
  WaitingHeld waiting;
  std::unique_lock<std::mutex> lock(idle_mutex);
  if (!idle_pending && real.count() > 0)
    idle_cv.wait_for(lock, real, [] { return idle_pending; });
  idle_pending = false;
}

int MsToNextSecond() {
  DosDateTime now = GetDosDateTime();
  int ms = 1000 - now.hundredths * 10;
  return ms < 1 ? 1 : ms;
}

}  // namespace zun
