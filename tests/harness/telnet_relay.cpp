#include "harness/telnet_relay.h"

#include <arpa/inet.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace zun {
namespace {

const telnet_telopt_t kOptions[] = {{TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
                                    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
                                    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
                                    {-1, 0, 0}};

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n <= 0) return false;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

}  // namespace

struct RelayEvents {
  static void OnEvent(telnet_t*, telnet_event_t* event, void* user) {
    TelnetRelay* relay = static_cast<TelnetRelay*>(user);
    if (event->type == TELNET_EV_DATA) WriteAll(relay->inner_, event->data.buffer, event->data.size);
    if (event->type == TELNET_EV_SEND) relay->NetWrite(event->data.buffer, event->data.size);
  }
};

long TelnetRelay::NetRead(char* buf, size_t size) {
  if (!ssl_) return read(net_, buf, size);
  int n = SSL_read(ssl_, buf, int(size));
  return n > 0 ? n : -1;
}

bool TelnetRelay::NetWrite(const char* bytes, size_t count) {
  if (!ssl_) return WriteAll(net_, bytes, count);
  while (count > 0) {
    int n = SSL_write(ssl_, bytes, int(count));
    if (n <= 0) return false;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

TelnetRelay::TelnetRelay(int port, bool tls) {
  net_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int pair[2];
  if (connect(net_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return;
  if (tls) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (ctx_) SSL_CTX_set_read_ahead(ctx_, 1);
    ssl_ = ctx_ ? SSL_new(ctx_) : nullptr;
    if (!ssl_ || SSL_set_fd(ssl_, net_) != 1 || SSL_connect(ssl_) != 1) {
      close(pair[0]);
      close(pair[1]);
      return;
    }
  }
  local_ = pair[0];
  inner_ = pair[1];
  stop_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
}

TelnetRelay::~TelnetRelay() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    ssize_t ignored = write(stop_, &one, sizeof one);
    (void)ignored;
    thread_.join();
  }
  if (ssl_) SSL_free(ssl_);
  if (ctx_) SSL_CTX_free(ctx_);
  for (int fd : {net_, local_, inner_, stop_})
    if (fd >= 0) close(fd);
}

void TelnetRelay::Run() {
  telnet_t* telnet = telnet_init(kOptions, RelayEvents::OnEvent, 0, this);
  telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  char buf[16384];
  for (;;) {
    pollfd fds[3] = {{net_, POLLIN, 0}, {inner_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // TLS may hold a record's bytes already read from the socket.
    bool pending = ssl_ && SSL_has_pending(ssl_) == 1;
    if (poll(fds, 3, pending ? 0 : -1) < 0 || fds[2].revents) break;
    if (fds[0].revents || pending) {
      long n = NetRead(buf, sizeof buf);
      if (n <= 0) break;
      telnet_recv(telnet, buf, size_t(n));
    }
    if (fds[1].revents) {
      ssize_t n = read(inner_, buf, sizeof buf);
      if (n <= 0) break;
      telnet_send(telnet, buf, size_t(n));  // IAC doubled
    }
  }
  telnet_free(telnet);
  shutdown(net_, SHUT_RDWR);
  shutdown(inner_, SHUT_RDWR);
}

}  // namespace zun
