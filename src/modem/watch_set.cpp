#include "modem/watch_set.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zun {

// The owners say what they want in poll's terms; on Linux epoll's flags are the same bits.
static_assert(EPOLLIN == POLLIN && EPOLLOUT == POLLOUT && EPOLLRDHUP == POLLRDHUP && EPOLLERR == POLLERR &&
              EPOLLHUP == POLLHUP && EPOLLPRI == POLLPRI);

namespace {
constexpr int kMaxReady = 256;
}

WatchSet::~WatchSet() {
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

bool WatchSet::Open(std::string& error) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd_ < 0) {
    error = std::string("epoll: ") + strerror(errno);
    return false;
  }
  events_.resize(kMaxReady);
  return true;
}

void WatchSet::Want(uint64_t owner, int fd, short events, bool renew) {
  staged_.push_back(Staged{owner, fd, events, renew});
}

void WatchSet::Drop(uint64_t owner, Registration& r) {
  if (r.fd < 0) return;
  // The descriptor may be closed already (the kernel forgot it then) or, closed and
  // reused, registered by its new owner since: only its own registration is removed.
  if (size_t(r.fd) < owner_of_fd_.size() && owner_of_fd_[size_t(r.fd)] == int64_t(owner)) {
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, r.fd, nullptr);
    owner_of_fd_[size_t(r.fd)] = -1;
  }
  r.fd = -1;
  r.events = 0;
}

void WatchSet::Register(uint64_t owner, Registration& r, int fd, short events) {
  epoll_event ev{};
  ev.events = uint32_t(uint16_t(events));
  ev.data.u64 = owner;
  if (r.fd == fd) {
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev) != 0 && errno == ENOENT) epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
  } else {
    if (size_t(fd) >= owner_of_fd_.size()) owner_of_fd_.resize(size_t(fd) + 64, -1);
    int64_t before = owner_of_fd_[size_t(fd)];
    if (before >= 0) {
      // Its former owner closed it without saying so yet; that registration is gone.
      auto it = by_owner_.find(uint64_t(before));
      if (it != by_owner_.end() && it->second.fd == fd) it->second = Registration{};
    }
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0 && errno == EEXIST) epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev);
    owner_of_fd_[size_t(fd)] = int64_t(owner);
  }
  r.fd = fd;
  r.events = events;
}

void WatchSet::Apply() {
  for (const Staged& s : staged_) {
    auto it = by_owner_.find(s.owner);
    if (it == by_owner_.end()) continue;
    if (it->second.fd != s.fd || s.renew) Drop(s.owner, it->second);
  }
  for (const Staged& s : staged_) {
    if (s.fd < 0) {
      by_owner_.erase(s.owner);
      continue;
    }
    Registration& r = by_owner_[s.owner];
    if (r.fd == s.fd && r.events == s.events) continue;
    Register(s.owner, r, s.fd, s.events);
  }
  staged_.clear();
}

int WatchSet::Fd(uint64_t owner) const {
  auto it = by_owner_.find(owner);
  return it == by_owner_.end() ? -1 : it->second.fd;
}

bool WatchSet::Wait(int timeout_ms, std::vector<Ready>& ready) {
  ready.clear();
  int n = epoll_wait(epoll_fd_, events_.data(), int(events_.size()), timeout_ms);
  if (n < 0) return errno == EINTR;
  for (int i = 0; i < n; ++i) ready.push_back(Ready{events_[size_t(i)].data.u64, short(events_[size_t(i)].events)});
  return true;
}

}  // namespace zun
