// The bridge's loop: caller bytes to the program, the program's bytes to the caller,
// the carrier watched, and the program's end awaited.
#include "modem/line_bridge.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "pc/clock.h"

namespace zun {

namespace {

constexpr size_t kChildBacklogBytes = 256 * 1024;
constexpr int kWaitPollMs = 50;  // without a pidfd, how often the child is looked at

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

bool Reap(AttachedChild& child, int& code) {
  int status = 0;
  pid_t r = waitpid(child.pid, &status, WNOHANG);
  if (r == child.pid) {
    code = ExitCodeOf(status);
    return true;
  }
  return false;
}

// Sends what the program wrote; false at its end of output.
bool PumpFromChild(AttachedChild& child, BridgeLine& line, bool& line_ok) {
  char buf[16384];
  for (int reads = 0; reads < 16; ++reads) {
    ssize_t n = recv(child.fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    if (line_ok && !line.send(buf, size_t(n))) line_ok = false;
  }
  return true;
}

void PumpToChild(AttachedChild& child, std::string& pending) {
  while (!pending.empty()) {
    ssize_t n = send(child.fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      pending.clear();  // the program closed its input: nobody will read this
      return;
    }
    pending.erase(0, size_t(n));
  }
}

int TimeoutMs(const HangupSteps& steps, int64_t now, int fallback) {
  int t = fallback;
  if (steps.next_ms >= 0) {
    double ms = std::ceil(RealMsFor(double(steps.next_ms - now)));
    int due = ms <= 0 ? 0 : int(std::min(ms, 3600000.0));
    if (t < 0 || due < t) t = due;
  }
  return t;
}

}  // namespace

int RunBridge(BridgeLine& line, AttachedChild& child, const HangupGrace& grace) {
  std::string to_child;
  bool carrier = false;
  bool line_ok = true, child_output_open = true;
  HangupSteps steps;
  int code = 0;
  for (;;) {
    if (Reap(child, code)) break;
    int64_t now = ClockMs();
    while (int sig = HangupSignalDue(steps, grace, now)) SignalAttached(child, sig);

    pollfd fds[3];
    int n = 0;
    int line_slot = -1, child_slot = -1;
    if (line_ok && line.wait_fd >= 0 && to_child.size() < kChildBacklogBytes) {
      line_slot = n;
      fds[n++] = pollfd{line.wait_fd, POLLIN, 0};
    }
    short child_events = short((child_output_open ? POLLIN : 0) | (to_child.empty() ? 0 : POLLOUT));
    if (child_events) {
      child_slot = n;
      fds[n++] = pollfd{child.fd, child_events, 0};
    }
    if (child.exit_fd >= 0) fds[n++] = pollfd{child.exit_fd, POLLIN, 0};
    int fallback = child.exit_fd >= 0 ? -1 : kWaitPollMs;
    if (line_ok && line.wait_fd < 0) fallback = fallback < 0 ? line.poll_ms : std::min(fallback, line.poll_ms);
    int r = poll(fds, nfds_t(n), TimeoutMs(steps, now, fallback));
    if (r < 0 && errno != EINTR) {
      // Nothing sensible is left to wait with: the program must not run on unwatched.
      SignalAttached(child, SIGKILL);
      int status = 0;
      while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
      }
      code = ExitCodeOf(status);
      break;
    }

    if (line_ok && (line.wait_fd < 0 || (line_slot >= 0 && fds[line_slot].revents))) {
      bool now_carrier = carrier;
      if (!line.receive(to_child, now_carrier)) {
        line_ok = false;
        StartHangup(steps, ClockMs());  // no line, no caller
      } else {
        if (carrier && !now_carrier) StartHangup(steps, ClockMs());
        carrier = now_carrier;
      }
    }
    if (child_slot >= 0 && (fds[child_slot].revents & (POLLIN | POLLHUP | POLLERR)))
      child_output_open = PumpFromChild(child, line, line_ok);
    if (!to_child.empty()) PumpToChild(child, to_child);
  }
  // The program's last words, still in the socket, go out before we report its end.
  if (child_output_open) PumpFromChild(child, line, line_ok);
  close(child.fd);
  child.fd = -1;
  if (child.exit_fd >= 0) close(child.exit_fd);
  child.exit_fd = -1;
  if (steps.sent > 0 && steps.sent < 3) SignalAttached(child, SIGKILL);  // leftovers of its group
  return code;
}

}  // namespace zun
