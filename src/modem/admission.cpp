// The one way in. Every listener's connection, whatever its kind, comes through
// AdmitCaller once its link is made: an address blocked after failed logins, the
// per-address limits, the call log's
// "connected" or "refused" line, the trace, and a refused caller told why in its own
// protocol (an SSH client shows only what comes on its channel, a browser what comes
// on its WebSocket) and then let go like any other call, with its "ended" line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lineproto/line_client.h"
#include "modem/daemon.h"
#include "modem/ssh_link.h"
#include "modem/web_server.h"
#include "shared/trace.h"

namespace zun {

namespace {

// Refusals being told to one address at once; beyond them its connections are closed
// unanswered, so a flood from one address costs little.
constexpr int kMaxPendingRefusals = 4;

constexpr int kPacedCallerBufferBytes = 4096;

// A caller whose network vanished without a word is noticed within minutes.
void KeepAlive(int fd) {
  int on = 1, idle = 60, interval = 10, count = 6;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // On a paced line the caller's bytes enter no faster than the connect speed: the
  // kernel holds only a moment of them, so the caller's program (sz uploading) is held
  // back where it writes rather than a whole file ahead of the line.
  if (LinePacingWanted()) {
    int size = kPacedCallerBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
}

std::unique_ptr<CallerLink> MakeLink(Daemon& daemon, const Listener& listener, int fd) {
  if (listener.option.kind == CallerKind::kSsh) return MakeSshLink(*daemon.ssh, fd);
  return MakeStreamLink(fd, listener.option.kind, listener.option.tls ? daemon.tls : nullptr);
}

void Refuse(Daemon& daemon, std::unique_ptr<Caller> caller, const std::string& refusal, int64_t now_ms) {
  const CallInfo& info = caller->link->info;
  if (Tracing(kTraceHunt)) Trace(kTraceHunt, info.address + ": refused: " + refusal);
  LogCallEvent(daemon.call_log, info, "refused: " + refusal);
  caller->cause = HangUpCause::kRefused;
  Caller& refused = AddCaller(daemon, std::move(caller));
  bool untold = RefusalsPending(*refused.limits, refused.key) >= kMaxPendingRefusals;
  RefusalStarted(*refused.limits, refused.key);  // its end, whichever, counts it out again
  if (untold) {
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, info.address + ": too many refusals pending, not told");
    EndCall(daemon, refused, now_ms);
    return;
  }
  refused.link->Refuse(refusal);
  StartClosing(daemon, refused, HangUpCause::kRefused, now_ms);
}

}  // namespace

void SocketPeer(int fd, std::string& address, uint16_t& port) {
  sockaddr_storage addr{};
  socklen_t length = sizeof addr;
  char host[INET6_ADDRSTRLEN] = "?";
  port = 0;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
    if (addr.ss_family == AF_INET) {
      auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
      inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
      port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
      // An IPv4 host reaching an IPv6 listener is shown, and counted, as itself.
      if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
        inet_ntop(AF_INET, a->sin6_addr.s6_addr + 12, host, sizeof host);
      } else {
        inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
      }
      port = ntohs(a->sin6_port);
    }
  }
  address = host;
}

void AdmitCaller(Daemon& daemon, std::unique_ptr<CallerLink> link, Charset charset, int64_t now_ms) {
  auto caller = std::make_unique<Caller>();
  caller->link = std::move(link);
  // A listener with limits of its own counts its callers apart.
  caller->limits = &daemon.limits;
  for (const Listener& l : daemon.listeners)
    if (l.limits && l.name == caller->link->info.listener) caller->limits = l.limits.get();
  caller->key = AddressKey(caller->link->info.address, caller->limits->v6_prefix);
  caller->charset.charset = charset;
  caller->record.start_ms = now_ms;
  std::string refusal = LoginBlockRefusal(daemon.login_failures, caller->key, now_ms);
  if (refusal.empty()) refusal = AdmitAddress(*caller->limits, caller->key, now_ms);
  if (!refusal.empty()) {
    Refuse(daemon, std::move(caller), refusal, now_ms);
    return;
  }
  caller->admitted = true;
  const CallInfo& info = caller->link->info;
  if (Tracing(kTraceHunt)) Trace(kTraceHunt, info.address + ": connected to " + info.listener);
  LogCallEvent(daemon.call_log, info, "connected");
  Caller& admitted = AddCaller(daemon, std::move(caller));
  FlushCaller(admitted);
  if (admitted.link->Ready()) RingHuntGroup(daemon, admitted, now_ms);
}

namespace {

constexpr int64_t kMinuteMs = 60000;
// At the descriptor limit the listeners rest this long (or until a call ends).
constexpr int64_t kLimitPauseMs = 1000;

// The descriptor limit is met: the reserve is given up to take the waiting connection
// off the backlog and close it at once (so the listener does not stay ready and spin),
// the reserve is taken back, and the listeners rest a while.
void AtDescriptorLimit(Daemon& daemon, Listener& listener, int64_t now_ms) {
  Door& door = daemon.door;
  if (door.reserve_fd >= 0) {
    close(door.reserve_fd);
    door.reserve_fd = -1;
    int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) close(fd);
    KeepDescriptorReserve(door);
  }
  door.paused_until_ms = now_ms + kLimitPauseMs;
  if (door.limit_logged_ms < 0 || now_ms - door.limit_logged_ms >= kMinuteMs) {
    door.limit_logged_ms = now_ms;
    ModemLog("at the limit of open descriptors (" + std::to_string(door.held.size()) +
             " connections): new callers are turned away until some leave (ulimit -n)");
  }
}

// The listener's caps, before any handshake: false when the connection is closed
// unanswered (logged at most once a minute per listener). A trusted proxy carries
// many callers: it is held to the listener's cap in all only.
bool DoorLetsIn(Daemon& daemon, size_t index, int fd, const std::string& key, bool proxy, int64_t now_ms) {
  Door& door = daemon.door;
  Listener& listener = daemon.listeners[index];
  int from_key = 0;
  auto it = listener.open_by_key.find(key);
  if (it != listener.open_by_key.end()) from_key = it->second;
  const char* full = door.connections > 0 && listener.open >= door.connections ? "in all"
                     : !proxy && door.connections_per_address > 0 && from_key >= door.connections_per_address
                         ? "from one address"
                         : nullptr;
  if (full) {
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, key + ": " + listener.name + " holds its most connections " + full);
    if (listener.full_logged_ms < 0 || now_ms - listener.full_logged_ms >= kMinuteMs) {
      listener.full_logged_ms = now_ms;
      ModemLog(listener.name + ": holds its most connections " + full + " (" + key +
               "); more are closed unanswered");
    }
    close(fd);
    return false;
  }
  ++listener.open;
  ++listener.open_by_key[key];
  door.held[fd] = Door::Held{int(index), key};
  return true;
}

// The connection goes on as a call from address:port (web: to the web server).
void TakeConnection(Daemon& daemon, Listener& listener, int fd, const std::string& address, uint16_t port,
                    int64_t now_ms) {
  // A browser's connection fetches the page or becomes a call; the web server says
  // which, and only its calls come in here (TakeWebCalls).
  if (listener.option.kind == CallerKind::kWeb) {
    WebAdopt(*daemon.web, fd, listener.name, listener.option.tls, address, port);
    return;
  }
  std::unique_ptr<CallerLink> link = MakeLink(daemon, listener, fd);
  link->info.listener = listener.name;
  link->info.address = address;
  link->info.port = port;
  AdmitCaller(daemon, std::move(link), listener.option.charset, now_ms);
}

void DropProxyWait(Daemon& daemon, ProxyWait& wait, const std::string& why) {
  if (!why.empty()) ModemLog("proxy " + wait.peer + ":" + std::to_string(wait.peer_port) + ": " + why);
  if (wait.fd >= 0) {
    close(wait.fd);
    ConnectionClosed(daemon, wait.fd);
  }
  wait.fd = -1;
}

}  // namespace

void KeepDescriptorReserve(Door& door) {
  if (door.reserve_fd < 0) door.reserve_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void ConnectionClosed(Daemon& daemon, int fd) {
  auto it = daemon.door.held.find(fd);
  if (it == daemon.door.held.end()) return;
  Listener& listener = daemon.listeners[size_t(it->second.listener)];
  --listener.open;
  auto by_key = listener.open_by_key.find(it->second.key);
  if (by_key != listener.open_by_key.end() && --by_key->second <= 0) listener.open_by_key.erase(by_key);
  daemon.door.held.erase(it);
  daemon.door.paused_until_ms = -1;  // a descriptor came free
}

void AcceptCallers(Daemon& daemon, Listener& listener, int64_t now_ms) {
  const size_t index = size_t(&listener - daemon.listeners.data());
  for (;;) {
    int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno == EMFILE || errno == ENFILE) {
        AtDescriptorLimit(daemon, listener, now_ms);
      } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        ModemLog(std::string("accept: ") + strerror(errno));
      }
      return;
    }
    std::string address;
    uint16_t port = 0;
    SocketPeer(fd, address, port);
    bool trusted = IsTrustedProxy(daemon.trusted_proxies, address);
    if (!DoorLetsIn(daemon, index, fd, AddressKey(address, daemon.limits.v6_prefix), trusted, now_ms)) continue;
    KeepAlive(fd);
    // Only a proxy the sysop named may say whom it carries; anybody else on a :proxy
    // listener is taken as the caller it is.
    if (listener.option.proxy && trusted) {
      ProxyWait wait;
      wait.fd = fd;
      wait.listener = size_t(&listener - daemon.listeners.data());
      wait.since_ms = now_ms;
      wait.peer = address;
      wait.peer_port = port;
      daemon.proxy_waits.push_back(std::move(wait));
      continue;
    }
    TakeConnection(daemon, listener, fd, address, port, now_ms);
  }
}

void ReadProxyHeader(Daemon& daemon, size_t index, int64_t now_ms) {
  ProxyWait& wait = daemon.proxy_waits[index];
  if (wait.fd < 0) return;
  for (;;) {
    size_t wanted = ProxyBytesWanted(wait.got);
    if (wanted == 0) break;
    char buf[512];
    ssize_t n = recv(wait.fd, buf, wanted < sizeof buf ? wanted : sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      DropProxyWait(daemon, wait, "");  // gone before it said whom it carries
      return;
    }
    wait.got.append(buf, size_t(n));
  }
  ProxyHeader header;
  std::string error;
  switch (ParseProxyHeader(wait.got, header, error)) {
    case ProxyParse::kNeedMore:
      if (now_ms - wait.since_ms >= kNegotiationMs) DropProxyWait(daemon, wait, "no PROXY header in time");
      return;
    case ProxyParse::kBad:
      DropProxyWait(daemon, wait, error);
      return;
    case ProxyParse::kDone:
      break;
  }
  int fd = wait.fd;
  wait.fd = -1;
  // A LOCAL or UNKNOWN header (a health check) leaves the proxy's own address.
  std::string address = header.has_address ? header.address : wait.peer;
  uint16_t port = header.has_address ? header.port : wait.peer_port;
  TakeConnection(daemon, daemon.listeners[wait.listener], fd, address, port, now_ms);
}

int64_t SweepProxyWaits(Daemon& daemon, int64_t now_ms) {
  int64_t deadline = -1;
  for (size_t i = 0; i < daemon.proxy_waits.size(); ++i) {
    if (daemon.proxy_waits[i].fd >= 0) ReadProxyHeader(daemon, i, now_ms);  // its time, too
  }
  auto& v = daemon.proxy_waits;
  v.erase(std::remove_if(v.begin(), v.end(), [](const ProxyWait& w) { return w.fd < 0; }), v.end());
  for (const ProxyWait& w : v) {
    int64_t at = w.since_ms + kNegotiationMs;
    if (deadline < 0 || at < deadline) deadline = at;
  }
  return deadline;
}

}  // namespace zun
