#include "harness/programs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace zun {

std::string BinaryPath(const std::string& relative) {
  // A benchmark may run another build's node program against this build's tools.
  const char* node = std::getenv("ZUN_BENCH_NODE");
  if (node && *node && relative == "src/node/zun") return node;
  return std::string(ZUN_BIN_DIR) + "/" + relative;
}

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace zun
