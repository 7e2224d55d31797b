// Turning "a descriptor is ready" into IdleWake, so the bridge's loop can wait in
// IdleWait for the caller's line (woken by the UART's interrupts), the keyboard and
// the child's descriptors at once. A small thread polls the armed descriptors and
// wakes the loop when one is ready; between arming and disarming it does nothing else.
#pragma once
#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zun {

struct FdWatch {
  std::thread thread;
  int cancel_fd = -1;  // eventfd: ends a poll in progress
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<pollfd> fds;  // what the armed poll watches
  bool armed = false;       // a poll is wanted or in progress
  bool quit = false;
};

// False when the thread or its eventfd cannot be made.
bool WatchStart(FdWatch& watch);
// Watches the descriptors until one is ready (then IdleWake) or WatchDisarm.
void WatchArm(FdWatch& watch, const std::vector<pollfd>& fds);
// Returns once the thread no longer polls.
void WatchDisarm(FdWatch& watch);
void WatchStop(FdWatch& watch);

}  // namespace zun
