// Between a browser's connection and the library's end of a socket pair: the bytes
// both ways, TLS ended here for a webs listener (as for telnets), and the browser's
// WebSocket framing checked as it passes, which the library does not do (it takes
// unmasked frames from a client). Runs on the web server's libuv loop; the library's
// own timers end a connection that stalls, and the relay follows its end.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "modem/daemon.h"
#include "modem/tls_stream.h"
#include "modem/web_relay.h"

namespace zun {

namespace {

// Bytes held each way before the other end is no longer read, so a slow end holds
// the fast one back; the pair's buffers are kept as small.
constexpr size_t kRelayWindow = 64 * 1024;
constexpr int kPairBufferBytes = 32 * 1024;
// After the library has closed its end, the browser gets this long to take the last
// bytes (its close frame).
constexpr uint64_t kLingerMs = 5000;

}  // namespace

namespace {

void Pump(WebRelay& r);

void HandleClosed(uv_handle_t* handle) { --static_cast<WebRelay*>(handle->data)->open_handles; }

void Finish(WebRelay& r) {
  if (r.done) return;
  r.done = true;
  for (uv_handle_t* h : {reinterpret_cast<uv_handle_t*>(&r.net_poll), reinterpret_cast<uv_handle_t*>(&r.lib_poll),
                         reinterpret_cast<uv_handle_t*>(&r.linger)})
    uv_close(h, HandleClosed);
  r.tls.reset();
  close(r.lib_fd);
  close(r.net_fd);
  r.server->closed.push_back(r.net_fd);
}

// Sends what the descriptor takes now; false when it is broken.
bool SendPair(int fd, std::string& bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0) return false;
    bytes.erase(0, size_t(n));
  }
  return true;
}

void FromBrowser(WebRelay& r) {
  char buf[16384];
  while (!r.net_eof && r.to_lib.size() < kRelayWindow) {
    ssize_t n = ConnectionRead(r.net_fd, r.tls.get(), buf, sizeof buf);
    if (n == -1) break;
    if (n < 0) {
      // Broken, not closed: the library's end closes at once, as the connection would
      // have for it (it notices even while it reads nothing).
      Finish(r);
      return;
    }
    if (n == 0) {
      r.net_eof = true;
      break;
    }
    std::string why;
    if (!CheckBrowserBytes(r.check, buf, size_t(n), why)) {
      ModemLog("web: " + r.peer + ": " + why + ", the connection is failed");
      Finish(r);
      return;
    }
    r.to_lib.append(buf, size_t(n));
  }
  if (!SendPair(r.lib_fd, r.to_lib)) {
    r.lib_eof = true;
    r.to_lib.clear();
  }
  // The browser's end reaches the library once everything it said has.
  if (r.net_eof && r.to_lib.empty() && !r.lib_shut) {
    shutdown(r.lib_fd, SHUT_WR);
    r.lib_shut = true;
  }
}

void ToBrowser(WebRelay& r) {
  char buf[16384];
  while (!r.lib_eof && r.to_net.size() < kRelayWindow) {
    ssize_t n = recv(r.lib_fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      r.lib_eof = true;
      break;
    }
    r.to_net.append(buf, size_t(n));
  }
  // A connection that broke ends the relay at once (the library's end with it).
  if (r.tls && !r.tls->Drain()) {
    Finish(r);
    return;
  }
  while (!r.to_net.empty()) {
    ssize_t n = ConnectionWrite(r.net_fd, r.tls.get(), r.to_net.data(), r.to_net.size());
    if (n == -1) break;
    if (n < 0) {
      Finish(r);
      return;
    }
    r.to_net.erase(0, size_t(n));
  }
  if (r.lib_eof && r.to_net.empty() && !r.net_shut) {
    if (r.tls) {
      r.tls->Shutdown();
      if (!r.tls->Drain()) {
        Finish(r);
        return;
      }
      if (r.tls->WantsWrite()) return;  // its close_notify first
    }
    shutdown(r.net_fd, SHUT_WR);
    r.net_shut = true;
  }
}

void Watch(WebRelay& r) {
  int net = 0, lib = 0;
  if (!r.net_eof && r.to_lib.size() < kRelayWindow) net |= UV_READABLE;
  if (!r.to_net.empty() || (r.tls && r.tls->WantsWrite())) net |= UV_WRITABLE;
  if (!r.lib_eof && r.to_net.size() < kRelayWindow) lib |= UV_READABLE;
  if (!r.lib_eof && !r.to_lib.empty()) lib |= UV_WRITABLE;
  if (net) uv_poll_start(&r.net_poll, net, [](uv_poll_t* h, int, int) { Pump(*static_cast<WebRelay*>(h->data)); });
  else uv_poll_stop(&r.net_poll);
  if (lib) uv_poll_start(&r.lib_poll, lib, [](uv_poll_t* h, int, int) { Pump(*static_cast<WebRelay*>(h->data)); });
  else uv_poll_stop(&r.lib_poll);
}

void Pump(WebRelay& r) {
  if (r.done) return;
  // TLS may hold decrypted bytes the socket no longer shows: read until it does not.
  for (int rounds = 0; rounds < 16; ++rounds) {
    FromBrowser(r);
    if (r.done) return;
    ToBrowser(r);
    if (r.done) return;
    if (!(r.tls && r.tls->HasPending() && !r.net_eof && r.to_lib.size() < kRelayWindow)) break;
  }
  // Both ends closed, everything passed.
  if (r.lib_eof && r.net_shut && r.net_eof) {
    Finish(r);
    return;
  }
  if (r.lib_eof && !uv_is_active(reinterpret_cast<uv_handle_t*>(&r.linger)))
    uv_timer_start(&r.linger, [](uv_timer_t* t) { Finish(*static_cast<WebRelay*>(t->data)); }, kLingerMs, 0);
  Watch(r);
}

}  // namespace

int StartWebRelay(WebServer& server, int fd, bool tls, const std::string& peer) {
  int ends[2];
  if ((tls && !server.tls) || socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
    close(fd);
    server.closed.push_back(fd);
    return -1;
  }
  for (int end : ends) {
    int size = kPairBufferBytes;
    setsockopt(end, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(end, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  auto relay = std::make_unique<WebRelay>();
  WebRelay& r = *relay;
  r.server = &server;
  r.net_fd = fd;
  r.lib_fd = ends[1];
  r.peer = peer;
  if (tls) r.tls = std::make_unique<TlsStream>(*server.tls, fd);
  uv_poll_init_socket(server.loop.get(), &r.net_poll, fd);
  uv_poll_init_socket(server.loop.get(), &r.lib_poll, ends[1]);
  uv_timer_init(server.loop.get(), &r.linger);
  r.net_poll.data = r.lib_poll.data = r.linger.data = &r;
  r.open_handles = 3;
  server.relays.push_back(std::move(relay));
  Pump(r);
  return ends[0];
}

void StopWebRelays(WebServer& server) {
  for (const auto& r : server.relays) Finish(*r);
}

void SweepWebRelays(WebServer& server) {
  auto& v = server.relays;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& r) { return r->done && r->open_handles == 0; }), v.end());
}

}  // namespace zun
