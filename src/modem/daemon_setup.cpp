// Setting up and tearing down zunmodem's sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "modem/daemon.h"
#include "modem/tls_stream.h"
#include "modem/web_server.h"
#include "shared/clock.h"

namespace zun {

void SetAddressLimits(Daemon& daemon, const DaemonOptions& options) {
  daemon.limits.per_address = options.per_address;
  daemon.limits.per_minute = options.rate;
  daemon.limits.v6_prefix = options.ipv6_prefix;
  for (Listener& l : daemon.listeners) {
    if (l.option.per_address < 0 && l.option.rate < 0) continue;
    l.limits = std::make_shared<AddressLimits>();
    l.limits->per_address = l.option.per_address >= 0 ? l.option.per_address : options.per_address;
    l.limits->per_minute = l.option.rate >= 0 ? l.option.rate : options.rate;
    l.limits->v6_prefix = options.ipv6_prefix;
  }
}

namespace {

std::string Reason() { return std::strerror(errno); }

bool FillUnixAddress(const std::string& path, sockaddr_un& addr) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// A socket file left behind by a daemon that died may be taken over; a live one, or
// a file that is not a socket, may not.
bool ClearStaleSocket(const std::string& path, const sockaddr_un& addr, std::string& error) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return true;
  if (!S_ISSOCK(st.st_mode)) {
    error = "line " + path + ": the path exists and is not a socket";
    return false;
  }
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;
  bool live = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(probe);
  if (live) {
    error = "line " + path + " is already served by another program";
    return false;
  }
  unlink(path.c_str());
  return true;
}

}  // namespace

bool OpenLineSocket(Line& line, std::string& error) {
  const std::string& path = line.option.path;
  sockaddr_un addr;
  if (!FillUnixAddress(path, addr)) {
    error = "line " + path + ": the path is too long for a socket";
    return false;
  }
  if (!ClearStaleSocket(path, addr, error)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = "line " + path + ": " + Reason();
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    error = "line " + path + ": cannot listen: " + Reason();
    close(fd);
    return false;
  }
  line.listen_fd = fd;
  return true;
}

int ListenTcp(const std::string& address, uint16_t& port, const std::string& label, std::string& at,
              std::string& error) {
  const char* kind = label.c_str();
  std::string where = address + ":" + std::to_string(port);
  sockaddr_storage storage{};
  socklen_t length = 0;
  sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  sockaddr_in6* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof *v6;
  } else {
    error = std::string(kind) + " " + where + ": not a numeric IPv4 or IPv6 address";
    return -1;
  }
  int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string(kind) + " " + where + ": " + Reason();
    return -1;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, 16) != 0) {
    error = std::string(kind) + " " + where + ": cannot listen: " + Reason();
    close(fd);
    return -1;
  }
  // Port 0 took a free port: say which, tests and sysops need it.
  sockaddr_storage bound{};
  socklen_t bound_length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_length);
  port = bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                                    : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  bool is_v6 = address.find(':') != std::string::npos;
  at = (is_v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
  return fd;
}

bool OpenListener(Listener& listener, std::string& error) {
  const ListenOption& opt = listener.option;
  const std::string label = opt.Label();
  const char* kind = label.c_str();
  std::string at;
  int fd = ListenTcp(opt.address, listener.option.port, label, at, error);
  if (fd < 0) return false;
  listener.fd = fd;
  listener.name = std::string(kind) + " " + at;
  std::string charset = opt.charset == Charset::kAuto ? "" : std::string(", ") + CharsetName(opt.charset);
  ModemLog(std::string("listening for ") + kind + " callers on " + at + charset);
  return true;
}

void ReloadCertificates(Daemon& daemon) {
  if (!daemon.tls) return;
  std::string error;
  if (!ReloadTlsServer(*daemon.tls, error)) {
    ModemLog("SIGHUP: " + error + "; the certificate in use stays");
    return;
  }
  ModemLog("SIGHUP: TLS certificate " + daemon.tls->cert_path + " read again");
}

void CloseDaemon(Daemon& daemon) {
  int64_t now = ClockMs();
  for (auto& caller : daemon.callers) {
    if (!caller || caller->stage == CallerStage::kEnded) continue;
    caller->cause = HangUpCause::kStopped;
    EndCall(daemon, *caller, now);
  }
  RemoveEndedCallers(daemon);
  for (Listener& l : daemon.listeners) {
    if (l.fd >= 0) close(l.fd);
    l.fd = -1;
  }
  for (auto& line : daemon.lines) {
    if (line->client_fd >= 0) close(line->client_fd);
    line->client_fd = -1;
    if (line->listen_fd >= 0) {
      close(line->listen_fd);
      unlink(line->option.path.c_str());
    }
    line->listen_fd = -1;
  }
}

}  // namespace zun
