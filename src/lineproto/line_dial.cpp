// The node's end of a TCP line (line_tls.h): dialled, authenticated, its line asked
// for, then a relay thread between the TLS connection and a local socket pair.
#include <netdb.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "lineproto/line_tls.h"
#include "shared/clock.h"

namespace zun {

constexpr int64_t kConnectUs = 3000000;
constexpr int64_t kHandshakeUs = 5000000;
constexpr size_t kAnswerMaxBytes = 200;

struct TlsLineDial {
  LineKey key;
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  int tcp_fd = -1;
  int relay_fd = -1;  // the relay's end of the socket pair
  std::thread relay;

  ~TlsLineDial() {
    if (relay.joinable()) relay.join();
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
    if (tcp_fd >= 0) close(tcp_fd);
    if (relay_fd >= 0) close(relay_fd);
  }
};

namespace {

int ConnectTcp(const TlsLineAddress& where, std::string& error) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int r = getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found);
  if (r != 0) {
    error = "cannot find " + where.host + ": " + gai_strerror(r);
    return -1;
  }
  int fd = -1;
  error = "cannot connect to " + where.host + ":" + where.port;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    bool ok = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int soerr = ETIMEDOUT;
      socklen_t len = sizeof soerr;
      if (poll(&p, 1, int(kConnectUs / 1000)) == 1) getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
      ok = soerr == 0;
      if (!ok) errno = soerr;
    }
    if (!ok) {
      error = "cannot connect to " + where.host + ":" + where.port + ": " + std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace

bool DialTlsLine(const std::string& address, TlsLineHandle& handle, std::string& error) {
  handle = TlsLineHandle{};
  TlsLineAddress where;
  if (!ParseTlsLineAddress(address, where, error)) return false;
  const char* key_path = std::getenv("ZUN_LINE_KEY");
  auto dial = std::make_shared<TlsLineDial>();
  if (!key_path || !*key_path) {
    error = "a TCP line needs its key file: ZUN_LINE_KEY is not set";
    return false;
  }
  if (!LoadLineKey(key_path, dial->key, error)) return false;
  dial->ctx = MakeLineTlsClientContext(dial->key, error);
  if (!dial->ctx) return false;
  dial->tcp_fd = ConnectTcp(where, error);
  if (dial->tcp_fd < 0) return false;
  SetLineTcpOptions(dial->tcp_fd);
  dial->ssl = SSL_new(dial->ctx);
  if (!dial->ssl || !SSL_set_fd(dial->ssl, dial->tcp_fd)) {
    error = "cannot set up TLS for " + address;
    return false;
  }
  std::string why;
  int64_t deadline = RealNowUs() + kHandshakeUs;
  if (!LineTlsConnect(dial->ssl, deadline, why)) {
    error = "line service " + where.host + ":" + where.port + " refused the key: " + why;
    return false;
  }
  std::string answer;
  if (!LineTlsWriteAll(dial->ssl, dial->tcp_fd, "ZUNLINE " + where.line + "\n", deadline) ||
      !LineTlsReadLine(dial->ssl, dial->tcp_fd, kAnswerMaxBytes, deadline, answer)) {
    error = "line service " + where.host + ":" + where.port + " did not answer for line " + where.line;
    return false;
  }
  if (answer != "OK") {
    error = "line service " + where.host + ":" + where.port + " refused line " + where.line + ": " +
            (answer.rfind("NO ", 0) == 0 ? answer.substr(3) : answer);
    return false;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    error = std::string("cannot make a socket pair: ") + std::strerror(errno);
    return false;
  }
  dial->relay_fd = pair[1];
  TlsLineDial* d = dial.get();
  dial->relay = std::thread([d] {
    RelayLineTls(d->ssl, d->tcp_fd, d->relay_fd, -1, false);
    // The user's end sees the line close at once; the rest is let go with the handle.
    shutdown(d->relay_fd, SHUT_RDWR);
  });
  handle.fd = pair[0];
  handle.dial = std::move(dial);
  return true;
}

void CloseTlsLine(TlsLineHandle& handle) {
  // Shut down first: another thread's poll on this descriptor (the com poller's) keeps
  // the socket open past close(), and the relay would wait for an end that never came.
  if (handle.fd >= 0) {
    shutdown(handle.fd, SHUT_RDWR);
    close(handle.fd);
  }
  handle.fd = -1;
  handle.dial.reset();  // joins the relay, which ends on the close (kGoodbyeUs at most)
}

}  // namespace zun
