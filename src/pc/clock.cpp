#include "pc/clock.h"

#include <chrono>
#include <thread>

#include "pc/heartbeat.h"
#include "pc/idle.h"

namespace zun {

void DelayMs(int ms) {
  if (ms <= 0) return;
  BeforeWait();
  WaitingHeld waiting;
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(RealMsFor(ms)));
}

}  // namespace zun
