// The bridge between a child's socket and the caller's line while the child runs: the
// caller's bytes to the child, the child's bytes to the caller and onto the local
// screen, its stderr onto the local screen, the carrier watched, the end awaited. The
// loop sleeps in IdleWait: the UART's interrupts wake it for the line, the descriptor
// watch for the child.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "pc/ansi_console.h"
#include "pc/child_bridge.h"
#include "pc/child_bridge_watch.h"
#include "pc/clock.h"
#include "pc/idle.h"

namespace zun {
namespace {

// After a carrier drop: SIGHUP at once, SIGTERM and SIGKILL after these (emulated) ms.
constexpr int64_t kHupToTermMs = 2000;
constexpr int64_t kTermToKillMs = 3000;
constexpr int kNoPidfdPollMs = 50;   // without a pidfd, how often waitpid looks
constexpr int kIdleCheckMs = 1000;   // a bound on every wait, for safety
constexpr size_t kReadChunk = 1024;
constexpr int kReadsPerPass = 16;    // then the caller's bytes get their turn
constexpr int kReadsAtEnd = 1024;    // the last words: a bound, in case others write on
constexpr size_t kTakePerPass = 256;

struct BridgeState {
  bool out_open = true;   // the child's stdout can still give bytes
  bool err_open = true;
  bool in_open = true;    // the child still takes bytes on stdin
  std::string to_child;   // taken from the line, not yet accepted by the child
  bool exited = false;
  int status = 0;
  int signals_sent = 0;   // 0 none, 1 SIGHUP, 2 SIGTERM, 3 SIGKILL
  int64_t next_signal_ms = -1;
};

bool Reap(ChildProcess& child, BridgeState& s) {
  if (s.exited) return true;
  pid_t r;
  do {
    r = waitpid(child.pid, &s.status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == child.pid || (r < 0 && errno == ECHILD)) s.exited = true;
  return s.exited;
}

// What the child wrote on fd: to the caller (when to_line and the carrier holds) and
// onto the local screen. False at the end of its output.
bool PumpOutput(int fd, const ChildLine* to_line, bool carrier, int max_reads = kReadsPerPass) {
  char buf[kReadChunk];
  for (int reads = 0; reads < max_reads; ++reads) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    std::string bytes(buf, size_t(n));
    if (to_line && carrier) to_line->send_bytes(bytes);
    DosConsoleWrite(bytes);
  }
  return true;
}

void PumpInput(ChildProcess& child, const ChildLine& line, BridgeState& s) {
  // Bytes are taken from the line only as the child's socket accepts them, so what it
  // never reads stays queued for the node.
  while (s.in_open) {
    if (s.to_child.empty()) {
      uint8_t byte;
      while (s.to_child.size() < kTakePerPass && line.take_byte(&byte)) s.to_child.push_back(char(byte));
      if (s.to_child.empty()) return;
    }
    ssize_t n = send(child.io_fd, s.to_child.data(), s.to_child.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      s.in_open = false;  // the child closed its input: leave the rest on the line
      s.to_child.clear();
      return;
    }
    s.to_child.erase(0, size_t(n));
  }
}

void SignalGroup(const ChildProcess& child, int sig) {
  kill(-child.pid, sig);
  if (sig == SIGHUP) kill(-child.pid, SIGCONT);  // a stopped program must see it too
}

// The carrier is gone: the child is told, then made, to end.
void Escalate(const ChildProcess& child, BridgeState& s, int64_t now) {
  if (s.signals_sent == 0) {
    SignalGroup(child, SIGHUP);
    s.signals_sent = 1;
    s.next_signal_ms = now + kHupToTermMs;
  } else if (s.signals_sent == 1 && now >= s.next_signal_ms) {
    SignalGroup(child, SIGTERM);
    s.signals_sent = 2;
    s.next_signal_ms = now + kTermToKillMs;
  } else if (s.signals_sent == 2 && now >= s.next_signal_ms) {
    SignalGroup(child, SIGKILL);
    s.signals_sent = 3;
    s.next_signal_ms = -1;
  }
}

int WaitMs(const ChildProcess& child, const BridgeState& s, int64_t now) {
  int ms = child.exit_fd >= 0 ? kIdleCheckMs : kNoPidfdPollMs;
  if (s.next_signal_ms >= 0) ms = int(std::clamp<int64_t>(s.next_signal_ms - now, 1, ms));
  return ms;
}

std::vector<pollfd> WatchedFds(const ChildProcess& child, const BridgeState& s) {
  std::vector<pollfd> fds;
  short io_events = short((s.out_open ? POLLIN : 0) | (s.in_open && !s.to_child.empty() ? POLLOUT : 0));
  if (io_events) fds.push_back(pollfd{child.io_fd, io_events, 0});
  if (s.err_open) fds.push_back(pollfd{child.err_fd, POLLIN, 0});
  if (child.exit_fd >= 0) fds.push_back(pollfd{child.exit_fd, POLLIN, 0});
  return fds;
}

}  // namespace

int BridgeChild(ChildProcess& child, const ChildLine& line) {
  BridgeState s;
  FdWatch watch;
  bool watching = WatchStart(watch);
  for (;;) {
    bool carrier = s.signals_sent == 0 && line.carrier();
    if (s.out_open) s.out_open = PumpOutput(child.io_fd, &line, carrier);
    if (s.err_open) s.err_open = PumpOutput(child.err_fd, nullptr, false);
    // Looked at just before the caller's bytes are taken: once the child has ended,
    // what the caller types is the node's.
    if (Reap(child, s)) break;
    int64_t now = ClockMs();
    if (!carrier) {
      Escalate(child, s, now);
    } else {
      PumpInput(child, line, s);
    }
    if (watching) WatchArm(watch, WatchedFds(child, s));
    IdleWait(watching ? WaitMs(child, s, now) : kNoPidfdPollMs);
    if (watching) WatchDisarm(watch);
  }
  // The child's last words, already in the socket, still go out.
  bool carrier = s.signals_sent == 0 && line.carrier();
  if (s.out_open) PumpOutput(child.io_fd, &line, carrier, kReadsAtEnd);
  if (s.err_open) PumpOutput(child.err_fd, nullptr, false, kReadsAtEnd);
  WatchStop(watch);
  if (carrier && line.drain_output) line.drain_output();
  // Whatever the child started is not left running on a dead line.
  if (s.signals_sent > 0 && s.signals_sent < 3) kill(-child.pid, SIGKILL);
  close(child.io_fd);
  close(child.err_fd);
  if (child.exit_fd >= 0) close(child.exit_fd);
  child = ChildProcess{};
  return ExitCodeOfStatus(s.status);
}

}  // namespace zun
