// The descriptors zunmodem's loop watches, over the kernel's readiness list (epoll), so
// a wake-up costs what its ready descriptors cost, not what all of them do. Each
// descriptor has an owner (what it belongs to: a line's UART, a caller, a listener)
// that says what it wants; the set tells the kernel only what changed.
#pragma once
#include <sys/epoll.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zun {

class WatchSet {
 public:
  WatchSet() = default;
  WatchSet(const WatchSet&) = delete;
  WatchSet& operator=(const WatchSet&) = delete;
  ~WatchSet();

  bool Open(std::string& error);

  // What owner watches now: fd (-1: nothing) for poll events (POLLIN, POLLOUT,
  // POLLRDHUP; hang-ups and errors always come). renew: the owner's descriptor may
  // have been closed and its number given to a new one since the last Apply, so it
  // is registered afresh even if fd and events look the same. Staged until Apply.
  void Want(uint64_t owner, int fd, short events, bool renew = false);
  // Tells the kernel what was staged: first every registration whose descriptor
  // changed is dropped, then the new ones are made, so a number closed by one owner
  // and reused by another is never confused between them.
  void Apply();

  // The descriptor owner is registered with, or -1.
  int Fd(uint64_t owner) const;

  // Waits up to timeout_ms (-1: no limit) and returns the ready owners with their
  // events in poll's terms; false when the wait itself failed (errno set).
  struct Ready {
    uint64_t owner;
    short revents;
  };
  bool Wait(int timeout_ms, std::vector<Ready>& ready);

 private:
  struct Registration {
    int fd = -1;
    short events = 0;
  };
  struct Staged {
    uint64_t owner;
    int fd;
    short events;
    bool renew;
  };
  void Drop(uint64_t owner, Registration& r);
  void Register(uint64_t owner, Registration& r, int fd, short events);

  int epoll_fd_ = -1;
  std::unordered_map<uint64_t, Registration> by_owner_;
  std::vector<int64_t> owner_of_fd_;  // by descriptor: its owner, or -1
  std::vector<Staged> staged_;
  std::vector<epoll_event> events_;
};

}  // namespace zun
