// zunmodem's SSH side as a client (or anything else) meets it: the input is what the
// other end sends, in pieces (one length byte, that many bytes), the link serviced
// after each piece, so the version line and the key exchange's packets fall across
// reads as they do on a network. A real client's opening is in the corpus. The link
// takes no caller data before a channel asked for its shell, and once the other end
// is gone it lets go.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "modem/ssh_link.h"

using namespace zun;

namespace {

constexpr int kMostTurns = 2000;

SshServer& Server() {
  static SshServer* server = [] {
    InScratchDirectory scratch;
    std::string error, notice;
    // The host keys are made once, in the scratch directory of the whole run.
    char here[4096];
    FuzzCheck(getcwd(here, sizeof here) != nullptr, "no scratch directory");
    SshServer* s = StartSshServer(std::string(here) + "/fuzz_host_key", error, notice);
    FuzzCheck(s != nullptr, "the SSH side does not start");
    return s;
  }();
  return *server;
}

void Drain(int fd) {
  char buf[16384];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

// Services the link until it stops taking what waits; false once it let go.
bool Serve(CallerLink& link, int client, std::string& data) {
  for (int turn = 0; turn < 8; ++turn) {
    if (!link.Service(POLLIN, true, data)) return false;
    FuzzCheck(data.empty() || link.Ready(), "caller data before a channel asked for its shell");
    Drain(client);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SshServer& server = Server();
  int ends[2];
  FuzzCheck(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "no socket pair");
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  std::unique_ptr<CallerLink> link = MakeSshLink(server, ends[1]);
  std::string taken;
  bool alive = Serve(*link, ends[0], taken);
  for (size_t at = 0; alive && at < size;) {
    size_t length = std::min<size_t>(data[at] ? data[at] : 256, size - at - 1);
    ++at;
    if (write(ends[0], data + at, length) < 0) break;
    at += length;
    alive = Serve(*link, ends[0], taken);
  }
  close(ends[0]);
  for (int turn = 0; alive && turn < kMostTurns; ++turn) alive = link->Service(POLLIN | POLLHUP, true, taken);
  FuzzCheck(!alive, "the link holds on after the other end went");
  return 0;
}
