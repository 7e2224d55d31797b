// The bridge between a child's socket and a line while the child runs: the caller's
// bytes to the child, the child's bytes to the caller (and to the local screen), its
// stderr to the local screen, the carrier watched, the end awaited. A line with a
// descriptor is waited for with poll; the node's UART wakes IdleWait instead, and a
// descriptor watch turns the child's descriptors into IdleWake for it.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "lineproto/line_client.h"
#include "pc/child_bridge.h"
#include "pc/child_bridge_watch.h"
#include "pc/clock.h"
#include "pc/heartbeat.h"
#include "pc/idle.h"

namespace zun {
namespace {

constexpr int kNoPidfdPollMs = 50;   // without a pidfd, how often waitpid looks
constexpr int kIdleCheckMs = 1000;   // a bound on every wait, for safety
constexpr int kHeldOutputPollMs = 10;  // output the line would not take: tried again
constexpr size_t kReadChunk = 16384;
// On a paced line the program's output is read a moment's worth at a time: what is
// read waits here for the line, and a protocol program must not be that far ahead of
// the caller (sz gives up waiting for the answer to its last frame).
constexpr size_t kPacedReadChunk = 256;
constexpr int kReadsPerPass = 16;    // then the caller's bytes get their turn
constexpr int kReadsAtEnd = 1024;    // the last words: a bound, in case others write on
constexpr size_t kTakePerPass = 16384;

struct BridgeState {
  bool out_open = true;   // the child's stdout can still give bytes
  bool err_open = true;
  bool in_open = true;    // the child still takes bytes on stdin
  bool line_ok = true;    // the line is there (a line socket can go away)
  std::string to_child;   // taken from the line, not yet accepted by the child
  std::string to_line;    // read from the child, not yet taken by the line
  bool exited = false;
  int status = 0;
  HangupSteps steps;
  bool holding = false;   // the line holds received bytes for the bridge
};

bool HangingUp(const BridgeState& s) { return s.steps.next_ms >= 0 || s.steps.sent > 0; }

bool Reap(ChildProcess& child, BridgeState& s) {
  if (s.exited) return true;
  pid_t r;
  do {
    r = waitpid(child.pid, &s.status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == child.pid || (r < 0 && errno == ECHILD)) s.exited = true;
  return s.exited;
}

void SignalGroup(const ChildProcess& child, int sig) {
  kill(-child.pid, sig);
  if (sig == SIGHUP) kill(-child.pid, SIGCONT);  // a stopped program must see it too
}

// Offers what the child wrote to the line; false when the line did not take it all.
bool FlushToLine(const ChildLine& line, BridgeState& s) {
  while (!s.to_line.empty()) {
    if (!s.line_ok || HangingUp(s) || (line.carrier && !line.carrier())) {
      s.to_line.clear();  // nobody to hear it
      return true;
    }
    long n = line.send(s.to_line.data(), s.to_line.size());
    if (n < 0) {
      s.line_ok = false;
      continue;
    }
    if (n == 0) return false;
    s.to_line.erase(0, size_t(n));
  }
  return true;
}

enum class Output {
  kEnded,  // the child's stdout is closed
  kEmpty,  // nothing more to read now
  kHeld,   // the line does not take more now
  kMore,   // the pass is over, more may wait
};

// What the child wrote on its stdout: to the line and the local screen, read only as
// fast as the line takes it.
Output PumpOutput(const ChildProcess& child, const ChildLine& line, BridgeState& s,
                  int max_reads = kReadsPerPass) {
  char buf[kReadChunk];
  static const size_t chunk = LinePacingWanted() ? kPacedReadChunk : sizeof buf;
  for (int reads = 0; reads < max_reads; ++reads) {
    if (!FlushToLine(line, s)) return Output::kHeld;
    ssize_t n = read(child.io_fd, buf, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Output::kEmpty;
    if (n <= 0) return FlushToLine(line, s) ? Output::kEnded : Output::kHeld;
    s.to_line.assign(buf, size_t(n));
    if (line.show) line.show(s.to_line);
  }
  return FlushToLine(line, s) ? Output::kMore : Output::kHeld;
}

// The child's stderr onto the local screen. False at its end.
bool PumpErrors(const ChildProcess& child, const ChildLine& line, int max_reads = kReadsPerPass) {
  char buf[kReadChunk];
  for (int reads = 0; reads < max_reads; ++reads) {
    ssize_t n = read(child.err_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    if (line.show_errors) line.show_errors(std::string(buf, size_t(n)));
  }
  return true;
}

void PumpInput(const ChildProcess& child, const ChildLine& line, BridgeState& s) {
  if (!s.in_open && s.line_ok && line.wait_fd >= 0) {
    // Nobody takes the caller's bytes any more, but the line socket still says when
    // the carrier goes: read on and let them fall.
    std::string unread;
    if (!line.receive(unread, kTakePerPass)) s.line_ok = false;
    return;
  }
  // Bytes are taken from the line only as the child's socket accepts them, so what it
  // never reads stays with the line, and a line that is not read holds its sender back.
  while (s.in_open && s.line_ok) {
    if (s.to_child.empty()) {
      if (!line.receive(s.to_child, kTakePerPass)) {
        s.line_ok = false;
        return;
      }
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

void HoldLine(const ChildLine& line, BridgeState& s, bool hold) {
  if (hold == s.holding || !line.hold_received) return;
  line.hold_received(hold);
  s.holding = hold;
}

// Emulated milliseconds to wait at most.
int WaitMs(const ChildProcess& child, const BridgeState& s, int64_t now) {
  int ms = child.exit_fd >= 0 ? kIdleCheckMs : kNoPidfdPollMs;
  if (!s.to_line.empty()) ms = std::min(ms, kHeldOutputPollMs);
  if (s.steps.next_ms >= 0) ms = int(std::clamp<int64_t>(s.steps.next_ms - now, 0, ms));
  return ms;
}

std::vector<pollfd> WatchedFds(const ChildProcess& child, const ChildLine& line, const BridgeState& s) {
  std::vector<pollfd> fds;
  bool reading = s.out_open && s.to_line.empty();
  short io_events = short((reading ? POLLIN : 0) | (s.in_open && !s.to_child.empty() ? POLLOUT : 0));
  if (io_events) fds.push_back(pollfd{child.io_fd, io_events, 0});
  if (s.err_open && child.err_fd >= 0) fds.push_back(pollfd{child.err_fd, POLLIN, 0});
  if (child.exit_fd >= 0) fds.push_back(pollfd{child.exit_fd, POLLIN, 0});
  if (line.wait_fd >= 0 && s.line_ok && s.to_child.empty() && !HangingUp(s))
    fds.push_back(pollfd{line.wait_fd, POLLIN, 0});
  return fds;
}

// Sleeps until something may have changed: poll for a line with a descriptor, IdleWait
// (with the watch armed) for the node's UART.
void Wait(const ChildProcess& child, const ChildLine& line, BridgeState& s, FdWatch* watch,
          int64_t now) {
  int ms = WaitMs(child, s, now);
  std::vector<pollfd> fds = WatchedFds(child, line, s);
  if (line.wait_fd >= 0) {
    int real_ms = int(std::min(std::ceil(RealMsFor(double(ms))), 3600000.0));
    WaitingHeld waiting;
    poll(fds.data(), nfds_t(fds.size()), real_ms);
    return;
  }
  if (watch) WatchArm(*watch, fds);
  IdleWait(watch ? ms : std::min(ms, kNoPidfdPollMs));
  if (watch) WatchDisarm(*watch);
}

// What the ended child never read: the bytes still in its socket, then those it was
// never offered, back to the line.
void GiveBackUnread(ChildProcess& child, const ChildLine& line, BridgeState& s) {
  std::string unread;
  char buf[kReadChunk];
  for (ssize_t n; (n = recv(child.unread_fd, buf, sizeof buf, MSG_DONTWAIT)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    unread.append(buf, size_t(n));
  }
  unread += s.to_child;
  s.to_child.clear();
  if (!unread.empty()) line.give_back(unread);
}

}  // namespace

int BridgeChild(ChildProcess& child, const ChildLine& line, const HangupGrace& grace) {
  // Without a way back for unread bytes the handle goes at once: the child's end of
  // the socket then closes with the child, as a program that closes its input expects.
  if (!line.give_back && child.unread_fd >= 0) {
    close(child.unread_fd);
    child.unread_fd = -1;
  }
  BridgeState s;
  if (child.err_fd < 0) s.err_open = false;
  HoldLine(line, s, true);
  FdWatch watch;
  bool watching = line.wait_fd < 0 && WatchStart(watch);
  for (;;) {
    if (s.out_open || !s.to_line.empty()) s.out_open = PumpOutput(child, line, s) != Output::kEnded;
    if (s.err_open) s.err_open = PumpErrors(child, line);
    // Looked at just before the caller's bytes are taken: once the child has ended,
    // what the caller types is the line's.
    if (Reap(child, s)) break;
    int64_t now = ClockMs();
    if (!s.line_ok || (line.carrier && !line.carrier())) StartHangup(s.steps, now);
    while (int sig = HangupSignalDue(s.steps, grace, now)) SignalGroup(child, sig);
    if (!HangingUp(s)) PumpInput(child, line, s);
    // The line holds the caller's bytes for the bridge (which takes them only as the
    // child reads) except while both directions are stuck: the child reads nothing and
    // its output waits, maybe for the caller's XON, which the driver then sees.
    HoldLine(line, s, s.to_line.empty() || s.to_child.empty());
    Wait(child, line, s, watching ? &watch : nullptr, now);
  }
  // Keys typed ahead of the program's end stay with the line, as with a serial port.
  if (child.unread_fd >= 0 && s.line_ok && !HangingUp(s) && (!line.carrier || line.carrier()))
    GiveBackUnread(child, line, s);
  // What the caller sends from now on is the node's; an XON for the last words too.
  HoldLine(line, s, false);
  // The child's last words, already in the socket, still go out, waiting for the line
  // to take them as long as the caller is there.
  int passes = 0;
  while ((s.out_open || !s.to_line.empty()) && passes < kReadsAtEnd / kReadsPerPass) {
    Output out = PumpOutput(child, line, s);
    s.out_open = out != Output::kEnded;
    if (out == Output::kEmpty) break;
    if (out == Output::kMore) ++passes;
    if (out == Output::kHeld) {
      if (!s.line_ok || (line.carrier && !line.carrier())) break;
      Wait(child, line, s, nullptr, ClockMs());
    }
  }
  if (s.err_open) PumpErrors(child, line, kReadsAtEnd);
  WatchStop(watch);
  bool carrier = s.line_ok && !HangingUp(s) && (!line.carrier || line.carrier());
  if (carrier && line.drain_output) line.drain_output();
  // Whatever the child started is not left running on a dead line.
  if (s.steps.sent > 0 && s.steps.sent < 3) kill(-child.pid, SIGKILL);
  close(child.io_fd);
  if (child.err_fd >= 0) close(child.err_fd);
  if (child.exit_fd >= 0) close(child.exit_fd);
  if (child.unread_fd >= 0) close(child.unread_fd);
  child = ChildProcess{};
  return ExitCodeOfStatus(s.status);
}

}  // namespace zun
