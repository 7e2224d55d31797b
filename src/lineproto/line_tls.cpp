// TLS 1.3 with a pre-shared key for TCP lines (line_tls.h): the contexts, the
// handshakes and the short text exchange before the frames.
#include "lineproto/line_tls.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "shared/clock.h"

namespace zun {
namespace {

// Both ends name the key so; one key per board, so one name.
constexpr char kPskIdentity[] = "zun-line";
constexpr unsigned char kAes128GcmSha256[] = {0x13, 0x01};

const LineKey* KeyOf(SSL* ssl) {
  return static_cast<const LineKey*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

SSL_SESSION* PskSession(SSL* ssl) {
  const LineKey* key = KeyOf(ssl);
  const SSL_CIPHER* cipher = SSL_CIPHER_find(ssl, kAes128GcmSha256);
  if (!key || !cipher) return nullptr;
  SSL_SESSION* session = SSL_SESSION_new();
  if (!session) return nullptr;
  if (!SSL_SESSION_set1_master_key(session, key->bytes.data(), key->bytes.size()) ||
      !SSL_SESSION_set_cipher(session, cipher) || !SSL_SESSION_set_protocol_version(session, TLS1_3_VERSION)) {
    SSL_SESSION_free(session);
    return nullptr;
  }
  return session;
}

int UsePsk(SSL* ssl, const EVP_MD* md, const unsigned char** id, size_t* id_length, SSL_SESSION** session) {
  *session = nullptr;
  *id = nullptr;
  *id_length = 0;
  const SSL_CIPHER* cipher = SSL_CIPHER_find(ssl, kAes128GcmSha256);
  if (md && cipher && SSL_CIPHER_get_handshake_digest(cipher) != md) return 1;
  *session = PskSession(ssl);
  if (!*session) return 0;
  *id = reinterpret_cast<const unsigned char*>(kPskIdentity);
  *id_length = sizeof kPskIdentity - 1;
  return 1;
}

int FindPsk(SSL* ssl, const unsigned char* id, size_t id_length, SSL_SESSION** session) {
  *session = nullptr;
  if (id_length != sizeof kPskIdentity - 1 || std::memcmp(id, kPskIdentity, id_length) != 0) return 1;
  *session = PskSession(ssl);
  return *session ? 1 : 0;
}

SSL_CTX* MakeContext(const SSL_METHOD* method, const LineKey& key, std::string& error) {
  SSL_CTX* ctx = SSL_CTX_new(method);
  if (!ctx || !SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION) ||
      !SSL_CTX_set_ciphersuites(ctx, "TLS_AES_128_GCM_SHA256")) {
    error = "cannot set up TLS for the line service";
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL_CTX_set_app_data(ctx, const_cast<LineKey*>(&key));
  SSL_CTX_set_num_tickets(ctx, 0);
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return ctx;
}

std::string TlsReason(const char* fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  const char* reason = ERR_reason_error_string(code);
  return reason ? reason : fallback;
}

bool WaitFor(int fd, short events, int64_t deadline_us) {
  for (;;) {
    int64_t left_us = deadline_us - RealNowUs();
    if (left_us <= 0) return false;
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, int(std::min<int64_t>(left_us / 1000 + 1, 1000000)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

bool Drive(SSL* ssl, int (*step)(SSL*), int64_t deadline_us, std::string& error) {
  int fd = SSL_get_fd(ssl);
  for (;;) {
    ERR_clear_error();
    int r = step(ssl);
    if (r == 1) break;
    int e = SSL_get_error(ssl, r);
    short events = e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events == 0) {
      error = TlsReason("the connection closed during the handshake");
      return false;
    }
    if (!WaitFor(fd, events, deadline_us)) {
      error = "the handshake timed out";
      return false;
    }
  }
  // Only a handshake on the shared key is one (there is no certificate to fall back on,
  // but say so rather than rely on it).
  if (!SSL_session_reused(ssl)) {
    error = "the peer did not use the line key";
    return false;
  }
  return true;
}

}  // namespace

SigpipeBlock::SigpipeBlock() {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  was_blocked_ = sigismember(&old, SIGPIPE) == 1;
}

SigpipeBlock::~SigpipeBlock() {
  if (was_blocked_) return;
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  // A SIGPIPE that a write raised on this thread is pending here: taken, not delivered.
  timespec none{0, 0};
  while (sigtimedwait(&pipe_only, nullptr, &none) == SIGPIPE) {
  }
  pthread_sigmask(SIG_UNBLOCK, &pipe_only, nullptr);
}

SSL_CTX* MakeLineTlsServerContext(const LineKey& key, std::string& error) {
  SSL_CTX* ctx = MakeContext(TLS_server_method(), key, error);
  if (ctx) SSL_CTX_set_psk_find_session_callback(ctx, FindPsk);
  return ctx;
}

SSL_CTX* MakeLineTlsClientContext(const LineKey& key, std::string& error) {
  SSL_CTX* ctx = MakeContext(TLS_client_method(), key, error);
  if (ctx) SSL_CTX_set_psk_use_session_callback(ctx, UsePsk);
  return ctx;
}

void SetLineTcpOptions(int fd) {
  int one = 1, idle_s = 10, interval_s = 5, count = 3;
  unsigned user_timeout_ms = 30000;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_s, sizeof idle_s);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_s, sizeof interval_s);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout_ms, sizeof user_timeout_ms);
}

bool LineTlsAccept(SSL* ssl, int64_t deadline_us, std::string& error) {
  SigpipeBlock quiet;
  return Drive(ssl, SSL_accept, deadline_us, error);
}

bool LineTlsConnect(SSL* ssl, int64_t deadline_us, std::string& error) {
  SigpipeBlock quiet;
  return Drive(ssl, SSL_connect, deadline_us, error);
}

bool LineTlsReadLine(SSL* ssl, int fd, size_t max, int64_t deadline_us, std::string& line) {
  SigpipeBlock quiet;  // a read may answer the peer
  line.clear();
  // Byte by byte: what follows the line is frames, and stays in TLS for the relay.
  for (;;) {
    char c;
    ERR_clear_error();
    int r = SSL_read(ssl, &c, 1);
    if (r == 1) {
      if (c == '\n') return true;
      if (line.size() >= max) return false;
      line.push_back(c);
      continue;
    }
    int e = SSL_get_error(ssl, r);
    short events = e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events == 0 || !WaitFor(fd, events, deadline_us)) return false;
  }
}

bool LineTlsWriteAll(SSL* ssl, int fd, const std::string& text, int64_t deadline_us) {
  SigpipeBlock quiet;
  size_t done = 0;
  while (done < text.size()) {
    ERR_clear_error();
    int r = SSL_write(ssl, text.data() + done, int(text.size() - done));
    if (r > 0) {
      done += size_t(r);
      continue;
    }
    int e = SSL_get_error(ssl, r);
    short events = e == SSL_ERROR_WANT_READ ? POLLIN : e == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events == 0 || !WaitFor(fd, events, deadline_us)) return false;
  }
  return true;
}

}  // namespace zun
