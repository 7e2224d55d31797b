#include "tls_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zun {

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TlsCaller::~TlsCaller() {
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  if (fd_ >= 0) close(fd_);
}

bool TlsCaller::WaitFor(int ssl_error, int timeout_ms) {
  pollfd p{fd_, short(ssl_error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
  return poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) > 0;
}

bool TlsCaller::Connect(int port, int timeout_ms) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  ctx_ = SSL_CTX_new(TLS_client_method());
  if (!ctx_) return false;
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
  ssl_ = SSL_new(ctx_);
  if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) return false;
  const int64_t end = NowMs() + timeout_ms;
  for (;;) {
    int rc = SSL_connect(ssl_);
    if (rc == 1) return true;
    int error = SSL_get_error(ssl_, rc);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    if (!WaitFor(error, int(end - NowMs()))) return false;
  }
}

bool TlsCaller::Send(const std::string& bytes) {
  size_t sent = 0;
  const int64_t end = NowMs() + 5000;
  while (sent < bytes.size()) {
    int n = SSL_write(ssl_, bytes.data() + sent, int(bytes.size() - sent));
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    int error = SSL_get_error(ssl_, n);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    if (!WaitFor(error, int(end - NowMs()))) return false;
  }
  return true;
}

bool TlsCaller::ReadSome(int timeout_ms) {
  if (closed_) return false;
  const int64_t end = NowMs() + timeout_ms;
  for (;;) {
    char buf[16384];
    int n = SSL_read(ssl_, buf, sizeof buf);
    if (n > 0) {
      received_.append(buf, size_t(n));
      return true;
    }
    int error = SSL_get_error(ssl_, n);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      closed_ = true;  // close_notify, or the connection went
      return false;
    }
    if (!WaitFor(error, int(end - NowMs()))) return false;
  }
}

bool TlsCaller::Expect(const std::string& text, int timeout_ms) {
  const int64_t end = NowMs() + timeout_ms;
  for (;;) {
    size_t at = received_.find(text, cursor_);
    if (at != std::string::npos) {
      cursor_ = at + text.size();
      return true;
    }
    if (NowMs() >= end || (!ReadSome(int(end - NowMs())) && closed_)) return false;
  }
}

bool TlsCaller::WaitClosed(int timeout_ms) {
  const int64_t end = NowMs() + timeout_ms;
  while (!closed_ && NowMs() < end) ReadSome(int(end - NowMs()));
  return closed_;
}

void TlsCaller::Drain(int ms) {
  const int64_t end = NowMs() + ms;
  while (!closed_ && NowMs() < end) ReadSome(int(end - NowMs()));
}

}  // namespace zun
