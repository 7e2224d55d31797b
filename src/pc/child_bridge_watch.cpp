#include "pc/child_bridge_watch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "pc/idle.h"

namespace zun {
namespace {

void DrainCancel(int fd) {
  uint64_t count;
  while (read(fd, &count, sizeof count) > 0) {
  }
}

void WatchLoop(FdWatch* watch) {
  std::unique_lock<std::mutex> lock(watch->mutex);
  for (;;) {
    watch->changed.wait(lock, [watch] { return watch->armed || watch->quit; });
    if (watch->quit) return;
    std::vector<pollfd> fds = watch->fds;
    fds.push_back(pollfd{watch->cancel_fd, POLLIN, 0});
    lock.unlock();
    int r;
    do {
      r = poll(fds.data(), nfds_t(fds.size()), -1);
    } while (r < 0 && errno == EINTR);
    bool cancelled = fds.back().revents != 0;
    if (!cancelled) IdleWake();
    lock.lock();
    watch->armed = false;
    watch->changed.notify_all();
  }
}

}  // namespace

bool WatchStart(FdWatch& watch) {
  watch.cancel_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (watch.cancel_fd < 0) return false;
  watch.quit = false;
  watch.armed = false;
  try {
    watch.thread = std::thread(WatchLoop, &watch);
  } catch (...) {
    close(watch.cancel_fd);
    watch.cancel_fd = -1;
    return false;
  }
  return true;
}

void WatchArm(FdWatch& watch, const std::vector<pollfd>& fds) {
  std::lock_guard<std::mutex> lock(watch.mutex);
  watch.fds = fds;
  watch.armed = true;
  watch.changed.notify_all();
}

void WatchDisarm(FdWatch& watch) {
  std::unique_lock<std::mutex> lock(watch.mutex);
  if (watch.armed) {
    uint64_t one = 1;
    ssize_t ignored = write(watch.cancel_fd, &one, sizeof one);
    (void)ignored;
    watch.changed.wait(lock, [&watch] { return !watch.armed; });
  }
  // The thread is idle now: a cancel it did not see must not end the next poll early.
  DrainCancel(watch.cancel_fd);
}

void WatchStop(FdWatch& watch) {
  if (!watch.thread.joinable()) return;
  WatchDisarm(watch);
  {
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.quit = true;
    watch.changed.notify_all();
  }
  watch.thread.join();
  close(watch.cancel_fd);
  watch.cancel_fd = -1;
}

}  // namespace zun
