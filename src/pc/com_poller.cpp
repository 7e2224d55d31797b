// The com poller: one platform thread that waits in ppoll() on every backend's
// descriptor and deadline (and on a wake-up eventfd), so an idle line costs nothing,
// and hands readiness to the backends with the device lock held.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "pc/com_ports_internal.h"
#include "pc/exit.h"
#include "pc/interrupts_internal.h"

namespace zun {
namespace {

constexpr int kExitFlushMs = 2000;

struct Poller {
  int wake_fd = -1;
  // Fires when output the program held back (to send it in one piece) has waited too
  // long for the program to wait; armed and disarmed by the program's thread, so
  // neither wakes this thread.
  int backstop_fd = -1;
  bool backstop_armed = false;  // device lock held
  bool stopping = false;
  std::thread thread;
  pid_t owner = 0;  // a forked child that exits must leave the parent's line alone
};

Poller& ThePoller() {
  static Poller* poller = new Poller;
  return *poller;
}

int64_t Earliest(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

constexpr size_t kFirstWatch = 2;  // after the wake-up and the backstop descriptors

struct Watch {
  int slot;
  uint32_t generation;
};

void PollerLoop() {
  Poller& p = ThePoller();
  TakeInterruptsOnThisThread();
  std::vector<pollfd> fds;
  std::vector<Watch> watches;
  for (;;) {
    int64_t due = -1;
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      if (p.stopping) return;
      fds.assign({pollfd{p.wake_fd, POLLIN, 0}, pollfd{p.backstop_fd, POLLIN, 0}});
      watches.clear();
      for (int i = 0; i < 4; ++i) {
        ComPortSlot& slot = ComSlot(i);
        if (!slot.backend) continue;
        int fd = slot.backend->PollFd();
        short events = slot.backend->PollEvents();
        if (fd >= 0 && events) {
          fds.push_back(pollfd{fd, events, 0});
          watches.push_back(Watch{i, slot.generation});
        }
        due = Earliest(due, slot.backend->TimerDueUs());
        due = Earliest(due, UartTimerDueUs(slot.uart));
      }
    }
    timespec wait;
    timespec* wait_ptr = nullptr;
    if (due >= 0) {
      int64_t us = due - RealNowUs();
      if (us < 0) us = 0;
      wait.tv_sec = time_t(us / 1000000);
      wait.tv_nsec = long(us % 1000000) * 1000;
      wait_ptr = &wait;
    }
    int ready = ppoll(fds.data(), fds.size(), wait_ptr, nullptr);
    {
      std::lock_guard<std::mutex> device(DeviceMutex());
      uint64_t count;
      if (ready > 0 && fds[0].revents && read(p.wake_fd, &count, sizeof count) < 0) {
        // Nothing to do: a failed read only means there was no wake pending.
      }
      if (ready > 0 && fds[1].revents && read(p.backstop_fd, &count, sizeof count) > 0) {
        p.backstop_armed = false;
        ReleaseHeldOutputLocked();
      }
      for (size_t k = kFirstWatch; ready > 0 && k < fds.size(); ++k) {
        if (!fds[k].revents) continue;
        ComPortSlot& slot = ComSlot(watches[k - kFirstWatch].slot);
        if (slot.backend && slot.generation == watches[k - kFirstWatch].generation)
          slot.backend->OnPollReady(fds[k].revents);
      }
      int64_t now = RealNowUs();
      for (int i = 0; i < 4; ++i) {
        ComPortSlot& slot = ComSlot(i);
        if (!slot.backend) continue;
        int64_t backend_due = slot.backend->TimerDueUs();
        if (backend_due >= 0 && backend_due <= now) slot.backend->OnTimer();
        int64_t uart_due = UartTimerDueUs(slot.uart);
        if (uart_due >= 0 && uart_due <= now) UartTimer(slot.uart);
      }
      RefreshComIrqLines();
    }
    // A byte received or a line changed: the handler runs here, not on a thread woken
    // for it.
    TakePendingInterrupts();
  }
}

void FlushBackends() {
  if (getpid() != ThePoller().owner) return;
  // What the program left in its send queue goes first (taken on this thread if it can).
  ReleaseHeldOutput();
  std::lock_guard<std::mutex> device(DeviceMutex());
  for (int i = 0; i < 4; ++i)
    if (ComSlot(i).backend) ComSlot(i).backend->FlushAtExit(kExitFlushMs);
}

void StopPoller() {
  Poller& p = ThePoller();
  if (getpid() != p.owner) return;
  FlushBackends();
  {
    std::lock_guard<std::mutex> device(DeviceMutex());
    p.stopping = true;
  }
  ComPollerWake();
  if (p.thread.joinable()) p.thread.join();
}

}  // namespace

void ComPollerWake() {
  int fd = ThePoller().wake_fd;
  if (fd < 0) return;
  uint64_t one = 1;
  if (write(fd, &one, sizeof one) < 0) {
    // The counter is saturated: the poller is awake already.
  }
}

void ComPollerArmBackstop(int64_t delay_us) {
  Poller& p = ThePoller();
  if (p.backstop_fd < 0 || p.backstop_armed) return;
  itimerspec when{};
  when.it_value.tv_sec = time_t(delay_us / 1000000);
  when.it_value.tv_nsec = long(delay_us % 1000000) * 1000;
  p.backstop_armed = timerfd_settime(p.backstop_fd, 0, &when, nullptr) == 0;
}

void ComPollerDisarmBackstop() {
  Poller& p = ThePoller();
  if (!p.backstop_armed) return;
  itimerspec never{};
  timerfd_settime(p.backstop_fd, 0, &never, nullptr);
  p.backstop_armed = false;
}

void StartComPoller() {
  Poller& p = ThePoller();
  if (p.thread.joinable()) return;
  p.owner = getpid();
  p.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  p.backstop_fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  p.thread = std::thread(PollerLoop);
  AtProgramExit(FlushBackends);
  std::atexit(StopPoller);
}

}  // namespace zun
