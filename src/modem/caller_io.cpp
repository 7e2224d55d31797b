// A caller's socket: reading (only while the modem takes data, so a caller typing in
// command mode waits in the network instead of being lost), writing, hanging up
// gracefully, and noticing the caller has gone.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "modem/daemon.h"

namespace zun {

namespace {

// How long a caller being let go may take to read our last words.
constexpr int64_t kLingerMs = 3000;

void CloseCaller(Caller& caller) {
  if (caller.fd >= 0) close(caller.fd);
  caller.fd = -1;
  EndCallerSession(caller.session);
  caller.done = true;
}

}  // namespace

void FlushCaller(Caller& caller) {
  std::string& out = caller.session.to_network;
  while (caller.fd >= 0 && !out.empty()) {
    ssize_t n = send(caller.fd, out.data(), out.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      caller.broken = true;
      out.clear();
      return;
    }
    out.erase(0, size_t(n));
  }
  // Everything said: our half closes, and the caller's end of the call follows.
  if (caller.closing && out.empty() && !caller.shut_down && caller.fd >= 0) {
    shutdown(caller.fd, SHUT_WR);
    caller.shut_down = true;
  }
}

void StartClosing(Caller& caller, int64_t now_ms) {
  caller.closing = true;
  caller.close_by_ms = now_ms + kLingerMs;
}

bool CallerWantsInput(const Daemon& daemon, const Caller& caller) {
  if (caller.closing) return true;  // read and thrown away, so the close is clean
  if (caller.line < 0) return false;
  const Line& line = *daemon.lines[size_t(caller.line)];
  return ModemTakesCallerData(line.modem) && line.client_fd >= 0 &&
         UartBacklog(line) < kBacklogBytes;
}

void CallerGone(Daemon& daemon, Caller& caller, int64_t now_ms) {
  if (caller.line >= 0) {
    Line& line = *daemon.lines[size_t(caller.line)];
    LogLine("line " + line.option.path + ": " + caller.peer + " hung up");
    line.caller = nullptr;
    line.caller_pace.pending.clear();
    caller.line = -1;
    ModemCallerGone(line.modem, now_ms);
    PumpLine(line);
    FlushLineClient(line);
  }
  CloseCaller(caller);
}

void ReadCaller(Daemon& daemon, Caller& caller, int64_t now_ms) {
  char buf[16384];
  for (int reads = 0; reads < 16 && caller.fd >= 0; ++reads) {
    if (!CallerWantsInput(daemon, caller)) return;
    ssize_t n = recv(caller.fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      CallerGone(daemon, caller, now_ms);
      return;
    }
    if (caller.closing) continue;
    CallerSession& s = caller.session;
    CallerFromNetwork(s, buf, size_t(n));
    if (!s.note.empty()) {
      LogLine(caller.peer + ": " + s.note);
      s.note.clear();
    }
    if (caller.line >= 0 && !s.to_modem.empty()) {
      Line& line = *daemon.lines[size_t(caller.line)];
      ModemCallerData(line.modem, s.to_modem, now_ms);
      PumpLine(line);
      FlushLineClient(line);
    }
    s.to_modem.clear();
    FlushCaller(caller);
    if (size_t(n) < sizeof buf) return;
  }
}

void RemoveDoneCallers(Daemon& daemon) {
  auto& v = daemon.callers;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& c) { return c->done; }), v.end());
}

}  // namespace zun
