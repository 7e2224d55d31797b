#include "pc/com_host_io.h"

#include <poll.h>

#include <cerrno>

#include "pc/com_backend.h"

namespace zun {

bool HostReceiveQueue::Take(uint8_t* byte) {
  if (pos_ >= bytes_.size()) return false;
  *byte = uint8_t(bytes_[pos_++]);
  if (pos_ == bytes_.size()) {
    bool was_full = Full();
    bytes_.clear();
    pos_ = 0;
    if (was_full) ComPollerWake();  // reading may resume
  }
  return true;
}

void HostReceiveQueue::Clear() {
  bool was_full = Full();
  bytes_.clear();
  pos_ = 0;
  if (was_full) ComPollerWake();
}

bool WritePending(int fd, std::string& pending, HostWriteFn write_some) {
  size_t sent = 0;
  while (sent < pending.size()) {
    ssize_t n = write_some(fd, pending.data() + sent, pending.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  pending.erase(0, sent);
  return true;
}

bool WaitWritable(int fd, int64_t deadline_us) {
  int64_t left_ms = (deadline_us - RealNowUs()) / 1000;
  if (left_ms <= 0) return false;
  pollfd pfd{fd, POLLOUT, 0};
  return poll(&pfd, 1, int(left_ms)) > 0;
}

}  // namespace zun
