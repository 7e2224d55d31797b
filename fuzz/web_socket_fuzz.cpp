// zunmodem's web listener as a browser (or anything else) meets it: the connection
// handed over as zunmodem hands over an accepted one, the input's bytes sent on it and
// the loop turned until nothing more happens. The first byte chooses the opening: the
// input from the first byte on (the HTTP request itself), or a WebSocket handshake for
// a call first and, once it is answered, the input as the frames that follow. A call never takes more bytes
// than were sent, nor a message longer than the limit, and every connection is let go
// once the other end is gone.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "modem/web_server.h"

using namespace zun;

namespace {

constexpr const char* kHandshake =
    "GET /ws HTTP/1.1\r\nHost: zun\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
    "Sec-WebSocket-Protocol: zun-call\r\n\r\n";
constexpr int kQuietTurns = 50;     // turns with nothing read before the input counts as taken
constexpr int kMostTurns = 20000;   // a loop that never settles

WebServer& Server() {
  static WebServer* server = [] {
    auto* s = new WebServer;
    std::string error;
    FuzzCheck(StartWebServer(*s, "ZUN", nullptr, error), "the web listener does not start");
    return s;
  }();
  return *server;
}

// What the listener sent, read and dropped; false once it closed its end.
bool Drain(int fd, size_t& taken) {
  char buf[16384];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      taken += size_t(n);
      continue;
    }
    return n < 0;  // 0: closed; -1 EAGAIN: open, nothing now
  }
}

// Takes the calls the listener opened (as zunmodem's hunt group does) and checks what
// each received.
void TakeCalls(WebServer& server, size_t sent) {
  server.opened.clear();
  for (const auto& call : server.calls) {
    FuzzCheck(call->received.size() <= sent, "a call took more bytes than were sent");
    call->received.clear();
  }
}

void Turn(WebServer& server, int fd, size_t sent) {
  size_t taken = 0;
  int quiet = 0;
  for (int turns = 0; turns < kMostTurns && quiet < kQuietTurns; ++turns) {
    WebTurn(server);
    size_t before = taken;
    bool open = Drain(fd, taken);
    TakeCalls(server, sent);
    quiet = taken == before ? quiet + 1 : 0;
    if (!open) break;
  }
}

// The bytes written to the listener (while it takes them), the loop turned after each
// write until it settles.
void Send(WebServer& server, int fd, const std::string& bytes, size_t& sent) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;  // the listener closed its end already
    at += size_t(n);
    sent += size_t(n);
    Turn(server, fd, sent);
  }
  Turn(server, fd, sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  WebServer& server = Server();
  int ends[2];
  FuzzCheck(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "no socket pair");
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  WebAdopt(server, ends[1], "web", false);
  size_t sent = 0;
  // As a browser does, the frames go after the handshake's answer.
  if (data[0] & 1) Send(server, ends[0], kHandshake, sent);
  Send(server, ends[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1), sent);
  close(ends[0]);
  for (int turns = 0; turns < kMostTurns && server.connections > 0; ++turns) WebTurn(server);
  FuzzCheck(server.connections == 0, "a connection is held after its other end went");
  for (const auto& call : server.calls)
    if (!call->released) WebCallRelease(*call);
  WebTurn(server);
  return 0;
}
