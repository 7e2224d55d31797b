// The line service (line_service.h): an acceptor thread, and a thread per connection
// through handshake, line request and relay.
#include "modem/line_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "lineproto/line_protocol.h"
#include "lineproto/line_tls.h"
#include "modem/call_log.h"
#include "modem/daemon.h"
#include "shared/clock.h"

namespace zun {

namespace {

constexpr int64_t kHandshakeUs = 10000000;  // a peer that says nothing for this long is dropped
constexpr size_t kRequestMaxBytes = 100;
constexpr size_t kConnectionsPerLine = 2;   // a reconnecting node beside the one going away
constexpr size_t kSpareConnections = 4;

struct Connection {
  std::thread thread;
  std::atomic<bool> done{false};
};

std::string PeerText(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (peer.ss_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
    return std::string(text) + ":" + std::to_string(port);
  }
  auto* a = reinterpret_cast<const sockaddr_in6*>(&peer);
  inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
  port = ntohs(a->sin6_port);
  return "[" + std::string(text) + "]:" + std::to_string(port);
}

int ConnectLocalLine(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

struct LineService {
  LineServiceSetup setup;
  LineKey key;
  SSL_CTX* ctx = nullptr;
  int listen_fd = -1;
  int stop_read = -1, stop_write = -1;  // the write end closes at stop: readable for every thread
  std::thread acceptor;
  std::list<Connection> connections;  // the acceptor's alone

  void Serve(int fd, const std::string& peer) {
    SetLineTcpOptions(fd);
    SSL* ssl = SSL_new(ctx);
    std::unique_ptr<SSL, void (*)(SSL*)> holder(ssl, SSL_free);
    std::string why, request;
    int64_t deadline = RealNowUs() + kHandshakeUs;
    if (!ssl || !SSL_set_fd(ssl, fd) || !LineTlsAccept(ssl, deadline, why)) {
      ModemLog("line service: " + peer + " refused: " + (why.empty() ? "no TLS" : why) +
               " (not the board's line key?)");
      return;
    }
    auto refuse = [&](const std::string& reason) {
      ModemLog("line service: " + peer + " refused: " + reason);
      LineTlsWriteAll(ssl, fd, "NO " + reason + "\n", deadline);
      SigpipeBlock quiet;
      SSL_shutdown(ssl);
    };
    if (!LineTlsReadLine(ssl, fd, kRequestMaxBytes, deadline, request) || request.rfind("ZUNLINE ", 0) != 0) {
      refuse("no line asked for");
      return;
    }
    std::string name = request.substr(8);
    const std::string* path = nullptr;
    for (const auto& [offered, socket_path] : setup.lines)
      if (offered == name) path = &socket_path;
    if (!path) {
      // The name is the peer's: only printable characters reach the log.
      for (char& c : name)
        if (c < 0x21 || c > 0x7e) c = '?';
      refuse("line " + name + " is not offered here");
      return;
    }
    int line_fd = ConnectLocalLine(*path);
    if (line_fd < 0) {
      refuse("line " + name + " is not ready");
      return;
    }
    if (!LineTlsWriteAll(ssl, fd, "OK\n", deadline)) {
      close(line_fd);
      ModemLog("line service: " + peer + " went away before taking line " + name);
      return;
    }
    ModemLog("line service: " + peer + " took line " + name);
    LineRelayEnd end = RelayLineTls(ssl, fd, line_fd, stop_read, true);
    switch (end) {
      case LineRelayEnd::kBroken: {
        // The node on the far side lost its carrier with the connection: the call goes too.
        std::string frame;
        AppendControlFrame(frame, 0);
        bool sent = send(line_fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == ssize_t(frame.size());
        ModemLog("line service: " + peer + " line " + name + ": the connection broke" +
                 (sent ? "; DTR dropped (a call on the line is hung up)" : ""));
        break;
      }
      case LineRelayEnd::kPeerClosed:
        ModemLog("line service: " + peer + " let line " + name + " go");
        break;
      case LineRelayEnd::kLocalClosed:
        ModemLog("line service: " + peer + " line " + name + " closed by the modem bank (taken over by a newer client)");
        break;
      case LineRelayEnd::kStopped:
        break;
    }
    close(line_fd);
  }

  void Accept() {
    const size_t limit = setup.lines.size() * kConnectionsPerLine + kSpareConnections;
    for (;;) {
      for (auto it = connections.begin(); it != connections.end();) {
        if (!it->done) {
          ++it;
          continue;
        }
        it->thread.join();
        it = connections.erase(it);
      }
      pollfd fds[2] = {{listen_fd, POLLIN, 0}, {stop_read, POLLIN, 0}};
      int n = poll(fds, 2, 1000);
      if (n < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      int fd = accept4(listen_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string who = PeerText(peer);
      if (connections.size() >= limit) {
        ModemLog("line service: " + who + " refused: " + std::to_string(limit) + " connections already");
        close(fd);
        continue;
      }
      Connection& c = connections.emplace_back();
      c.thread = std::thread([this, fd, who, &c] {
        Serve(fd, who);
        close(fd);
        c.done = true;
      });
    }
  }

  ~LineService() {
    if (stop_write >= 0) close(stop_write);
    if (acceptor.joinable()) acceptor.join();
    for (Connection& c : connections) c.thread.join();
    if (stop_read >= 0) close(stop_read);
    if (listen_fd >= 0) close(listen_fd);
    if (ctx) SSL_CTX_free(ctx);
  }
};

LineService* StartLineService(const LineServiceSetup& setup, std::string& error) {
  auto service = std::make_unique<LineService>();
  service->setup = setup;
  if (!LoadLineKey(setup.key_path, service->key, error)) return nullptr;
  service->ctx = MakeLineTlsServerContext(service->key, error);
  if (!service->ctx) return nullptr;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = std::string("line service: ") + std::strerror(errno);
    return nullptr;
  }
  service->stop_read = pipe_fds[0];
  service->stop_write = pipe_fds[1];
  std::string at;
  uint16_t port = setup.port;
  service->listen_fd = ListenTcp(setup.address, port, "line service", at, error);
  if (service->listen_fd < 0) return nullptr;
  std::string names;
  for (const auto& line : setup.lines) names += (names.empty() ? "" : ", ") + line.first;
  ModemLog("line service on " + at + " for line(s) " + names);
  LineService* s = service.get();
  s->acceptor = std::thread([s] { s->Accept(); });
  return service.release();
}

void StopLineService(LineService* service) { delete service; }

const char* const kLineServiceUsage =
    "  --line-service [ADDR:]PORT  offer the lines over TCP to nodes on other machines\n"
    "                       (TLS 1.3 on the pre-shared key of --line-key FILE: hex, owner-only;\n"
    "                       openssl rand -hex 32); a node dials tls:HOST:PORT/NAME\n"
    "  --line-service-lines NAME,...  only these lines (a line's name: its socket file's\n"
    "                       name without .sock); default every line\n";

bool IsLineServiceOptionName(const std::string& name) {
  return name == "--line-service" || name == "--line-service-lines" || name == "--line-key";
}

bool ParseLineServiceOption(const std::string& name, const std::string& value, LineServiceOption& option,
                            std::string& error) {
  if (name == "--line-key") {
    if (value.empty()) {
      error = "--line-key needs a file name";
      return false;
    }
    option.key_path = value;
    return true;
  }
  if (name == "--line-service-lines") {
    option.names.clear();
    size_t at = 0;
    while (at <= value.size()) {
      size_t comma = value.find(',', at);
      std::string one = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (one.empty()) {
        error = "--line-service-lines needs line names, comma separated";
        return false;
      }
      option.names.push_back(one);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    return true;
  }
  ListenOption listen;
  if (!ParseListen(value, CallerKind::kRaw, listen, error)) return false;
  option.enabled = true;
  option.address = listen.address;
  option.port = listen.port;
  return true;
}

bool ResolveLineService(const LineServiceOption& option, const std::vector<std::string>& line_paths,
                        LineServiceSetup& setup, std::string& error) {
  setup = LineServiceSetup{};
  setup.address = option.address;
  setup.port = option.port;
  setup.key_path = option.key_path;
  if (option.key_path.empty()) {
    error = "--line-service needs --line-key FILE (the board's line key)";
    return false;
  }
  for (const std::string& path : line_paths) {
    std::string name = LineNameOfPath(path);
    for (const auto& line : setup.lines) {
      if (line.first == name) {
        error = "--line-service: two lines are called " + name;
        return false;
      }
    }
    bool wanted = option.names.empty();
    for (const std::string& n : option.names) wanted |= n == name;
    if (wanted) setup.lines.emplace_back(name, path);
  }
  for (const std::string& n : option.names) {
    bool found = false;
    for (const auto& line : setup.lines) found |= line.first == n;
    if (!found) {
      error = "--line-service-lines: no line is called " + n;
      return false;
    }
  }
  return true;
}

}  // namespace zun
