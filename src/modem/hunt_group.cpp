// New callers: each rings the first line, in the order given, whose modem would take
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

namespace zun {

namespace {

constexpr char kBusyText[] = "\r\nAll lines are busy. Please call again later.\r\n";

std::string PeerName(const sockaddr_storage& addr) {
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
  return std::string(host) + ":" + std::to_string(port);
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

int FreeLine(const Daemon& daemon) {
  for (size_t i = 0; i < daemon.lines.size(); ++i) {
    const Line& line = *daemon.lines[i];
    if (line.caller == nullptr && line.client_fd >= 0 && ModemCanTakeCall(line.modem))
      return int(i);
  }
  return -1;
}

}  // namespace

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
    auto caller = std::make_unique<Caller>();
    caller->fd = fd;
    caller->peer = PeerName(addr);
    StartCallerSession(caller->session, listener.option.kind);
    int index = FreeLine(daemon);
    if (index < 0) {
      LogLine("call from " + caller->peer + ": all lines busy");
      CallerToNetwork(caller->session, kBusyText);
      StartClosing(*caller, now_ms);
    } else {
      Line& line = *daemon.lines[size_t(index)];
      LogLine("call from " + caller->peer + " rings line " + line.option.path);
      caller->line = index;
      line.caller = caller.get();
      line.caller_pace.pending.clear();
      ModemIncomingCall(line.modem, now_ms);
      PumpLine(line);
      FlushLineClient(line);
    }
    FlushCaller(*caller);
    daemon.callers.push_back(std::move(caller));
  }
}

}  // namespace zun
