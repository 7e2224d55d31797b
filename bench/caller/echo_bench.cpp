// Keystroke echo at the menu prompt as a caller on zunmodem's raw port sees it, against
// a plain loopback TCP echo server measured in the same run. A starter board, one node
// on a zunmodem line, the benchmark caller logged in to the main menu; then keys typed
// one at a time, each sent when the echo of the one before has arrived: "x" (echoed as
// itself) and a backspace (echoed as backspace, blank, backspace) in turn, so the line
// never grows. The reference is the same caller code against an echo server thread
// on 127.0.0.1 that writes back each byte it reads. Rounds alternate between the two;
// each round gives a p50 and a p99, and the figures are the min/median/max of those
// over the rounds.
//   bench_echo [ROUNDS=5] [KEYS=1000]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_caller.h"
#include "block_caller.h"
#include "modem_harness.h"
#include "multinode_harness.h"
#include "node_harness.h"

namespace {

using namespace zun;

constexpr const char* kCallerName = "ZACHARY TYPIST";
constexpr const char* kCallerPassword = "QUICKSILVER";
constexpr const char* kClock = "2026-12-22T10:00:00";
constexpr const char* kToday = "12-22-26";

// Accepts one connection and writes back every byte it reads, until it closes.
class EchoServer {
 public:
  EchoServer() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_fd_, 1);
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~EchoServer() {
    shutdown(listen_fd_, SHUT_RDWR);
    close(listen_fd_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      int fd = accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      char buf[4096];
      for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        if (write(fd, buf, size_t(n)) != n) break;
      close(fd);
    }
  }
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

struct RoundFigures {
  double p50_us = 0;
  double p99_us = 0;
};

// Types `keys` keys, each after the echo of the one before; false when an echo is late.
bool TypeKeys(BlockCaller& caller, int keys, bool node_echo, RoundFigures& out) {
  std::vector<double> us;
  us.reserve(size_t(keys));
  for (int k = 0; k < keys; ++k) {
    bool rub_out = k % 2 == 1;
    std::string key = rub_out ? "\b" : "x";
    std::string echo = rub_out && node_echo ? "\b \b" : key;
    BenchClock::time_point sent = BenchClock::now(), arrived;
    caller.Send(key);
    if (!caller.ExpectAt(echo, arrived, 5000)) {
      std::fprintf(stderr, "bench_echo: no echo of key %d; the caller got:\n%s\n", k, caller.received().c_str());
      return false;
    }
    us.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
  }
  caller.Clear();
  out.p50_us = Percentile(us, 0.50);
  out.p99_us = Percentile(us, 0.99);
  return true;
}

void PrintLine(const char* what, const std::vector<double>& figures) {
  std::printf("  %-34s min %7.1f  median %7.1f  max %7.1f us\n", what, Smallest(figures), Median(figures),
              Largest(figures));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  int keys = argc > 2 ? std::clamp(std::atoi(argv[2]), 10, 100000) : 1000;
  keys += keys % 2;  // every x rubbed out again
  BoardDir dir;
  if (multinode::MakeBoard(dir, 1, "Moonbeam") != 0) {
    std::fprintf(stderr, "bench_echo: zunnewboard failed\n");
    return 1;
  }
  multinode::AppendUsers(dir, {BenchCaller(kCallerName, kCallerPassword, kToday, 900)});
  multinode::ModemLines bank(dir.path(), 1);
  NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com(1)}, {"ZUN_CLOCK", kClock}});
  if (!node.WaitForText("Ready for calls", 15000)) {
    std::fprintf(stderr, "bench_echo: the node is not waiting for calls:\n%s\n", node.Screen().c_str());
    return 1;
  }
  BlockCaller caller;
  if (!caller.Dial(bank.port()) || !LogInToMenu(caller, node, kCallerName, kCallerPassword)) return 1;
  EchoServer server;
  BlockCaller plain;
  if (!plain.Dial(server.port())) {
    std::fprintf(stderr, "bench_echo: the echo server did not answer\n");
    return 1;
  }
  std::vector<double> node_p50, node_p99, echo_p50, echo_p99;
  for (int r = 0; r < rounds; ++r) {
    RoundFigures n, e;
    if (!TypeKeys(caller, keys, true, n) || !TypeKeys(plain, keys, false, e)) return 1;
    node_p50.push_back(n.p50_us), node_p99.push_back(n.p99_us);
    echo_p50.push_back(e.p50_us), echo_p99.push_back(e.p99_us);
  }
  caller.Send("G\r");
  std::printf(
      "Keystroke echo, %d rounds of %d keys (x and backspace in turn, each sent when the echo before it came):\n",
      rounds, keys);
  PrintLine("menu prompt, raw caller, p50:", node_p50);
  PrintLine("loopback TCP echo server, p50:", echo_p50);
  PrintLine("menu prompt, raw caller, p99:", node_p99);
  PrintLine("loopback TCP echo server, p99:", echo_p99);
  std::printf("  ratio of the medians: p50 %.2fx (goal at most 1.5x), p99 %.2fx (goal at most 2x)\n",
              Median(node_p50) / Median(echo_p50), Median(node_p99) / Median(echo_p99));
  return 0;
}
