// New callers: each connection is checked against the per-address limits, then, once
// its link is ready, rings the first line, in the order given, whose modem would take
// a call and that has a UART on it; when none would, the caller hears the lines are
// busy and is let go.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "modem/daemon.h"
#include "modem/ssh_link.h"
#include "modem/web_server.h"
#include "shared/trace.h"

namespace zun {

namespace {

constexpr char kBusyText[] = "\r\nAll lines are busy. Please call again later.\r\n";

void PeerName(const sockaddr_storage& addr, CallInfo& info) {
  char host[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
  }
  info.address = host;
  info.port = port;
}

// A caller whose network vanished without a word is noticed within minutes.
void KeepAlive(int fd) {
  int on = 1, idle = 60, interval = 10, count = 6;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Why a line cannot take a new caller, for the trace; empty when it can.
std::string WhyNotFree(const Line& line) {
  if (line.caller != nullptr) return "has a caller";
  if (line.client_fd < 0) return "no UART";
  if (!ModemCanTakeCall(line.modem)) return "modem busy or DTR low";
  return "";
}

int FreeLine(const Daemon& daemon) {
  for (size_t i = 0; i < daemon.lines.size(); ++i) {
    const Line& line = *daemon.lines[i];
    if (line.caller == nullptr && line.client_fd >= 0 && ModemCanTakeCall(line.modem))
      return int(i);
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, "line " + line.option.path + " skipped: " + WhyNotFree(line));
  }
  return -1;
}

constexpr int kMaxPendingRefusals = 4;

int PendingRefusals(const Daemon& daemon, const std::string& address) {
  int n = 0;
  for (const auto& c : daemon.callers)
    if (c->refused && !c->done && c->link && c->link->info.address == address) ++n;
  return n;
}

std::unique_ptr<CallerLink> MakeLink(Daemon& daemon, const Listener& listener, int fd) {
  if (listener.option.kind == CallerKind::Ssh) return MakeSshLink(*daemon.ssh, fd);
  return MakeStreamLink(fd, listener.option.kind);
}

}  // namespace

void RingHuntGroup(Daemon& daemon, Caller& caller, int64_t now_ms) {
  caller.rang = true;
  int index = FreeLine(daemon);
  if (index < 0) {
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, caller.link->info.address + ": busy, no line free");
    LogCallEvent(daemon.call_log, caller.link->info, "busy: all lines busy");
    caller.cause = HangUpCause::Busy;
    caller.link->Send(kBusyText);
    StartClosing(caller, now_ms);
    FlushCaller(caller);
    return;
  }
  Line& line = *daemon.lines[size_t(index)];
  if (Tracing(kTraceHunt)) Trace(kTraceHunt, caller.link->info.address + ": rings line " + line.option.path);
  LogCallEvent(daemon.call_log, caller.link->info, "rings line " + line.option.path);
  caller.record.line = line.option.path;
  caller.line = index;
  caller.charset.suspended = line.transfer;
  line.caller = &caller;
  line.caller_pace.pending.clear();
  ModemIncomingCall(line.modem, now_ms);
  PumpLine(line);
  FlushLineClient(line);
  FlushCaller(caller);
}

void AcceptCallers(Daemon& daemon, Listener& listener, int64_t now_ms) {
  for (;;) {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&addr), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) LogLine(std::string("accept: ") + strerror(errno));
      return;
    }
    KeepAlive(fd);
    // A browser's connection fetches the page or becomes a call; the web server says
    // which, and only its calls count against the limits and ring (TakeWebCalls).
    if (listener.option.kind == CallerKind::Web) {
      WebAdopt(*daemon.web, fd, listener.name);
      continue;
    }
    CallInfo info;
    info.listener = listener.name;
    PeerName(addr, info);
    std::string refusal = LoginBlockRefusal(daemon.login_failures, info.address, now_ms);
    if (refusal.empty()) refusal = AdmitAddress(daemon.limits, info.address, now_ms);
    if (!refusal.empty()) {
      if (Tracing(kTraceHunt)) Trace(kTraceHunt, info.address + ": refused: " + refusal);
      LogCallEvent(daemon.call_log, info, "refused: " + refusal);
      // Told in its own protocol (an SSH client shows only a disconnect reason) and let
      // go within the linger time; beyond a few at once an address is not answered.
      if (PendingRefusals(daemon, info.address) >= kMaxPendingRefusals) {
        close(fd);
        continue;
      }
      auto refused = std::make_unique<Caller>();
      refused->link = MakeLink(daemon, listener, fd);
      refused->link->info.listener = info.listener;
      refused->link->info.address = info.address;
      refused->link->info.port = info.port;
      refused->record.start_ms = now_ms;
      refused->rang = true;
      refused->refused = true;
      refused->cause = HangUpCause::Refused;
      refused->link->Refuse(refusal);
      StartClosing(*refused, now_ms);
      daemon.callers.push_back(std::move(refused));
      continue;
    }
    auto caller = std::make_unique<Caller>();
    caller->counted = true;
    caller->link = MakeLink(daemon, listener, fd);
    caller->link->info.listener = info.listener;
    caller->link->info.address = info.address;
    caller->link->info.port = info.port;
    caller->charset.charset = listener.option.charset;
    caller->record.start_ms = now_ms;
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, info.address + ": connected to " + info.listener);
    LogCallEvent(daemon.call_log, info, "connected");
    FlushCaller(*caller);
    if (caller->link->Ready()) RingHuntGroup(daemon, *caller, now_ms);
    daemon.callers.push_back(std::move(caller));
  }
}

}  // namespace zun
