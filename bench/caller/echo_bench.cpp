// Keystroke echo at the menu prompt as a caller on zunmodem's raw port sees it, against
// a plain loopback TCP echo server measured in the same run. A starter board, one node
// on a zunmodem line, the benchmark caller logged in to the main menu; then keys typed
// one at a time, each sent when the echo of the one before has arrived and 2 ms (or 1.5
// character times at a slow speed) after the one before (a typist's keys come tens of milliseconds apart; the line lets bytes
// in at most at the UART's speed, and keys one after another with no pause would
// measure that instead): "x" (echoed as itself) and a backspace (echoed as backspace,
// blank, backspace) in turn, so the line never grows. The reference is the same caller code against an echo server thread
// on 127.0.0.1 that writes back each byte it reads. A second reference shows the share
// of the modem bank: a call on the same zunmodem's second line, answered by a line
// client that echoes each data frame back at once (what the node's UART end would do
// if it took no time). Rounds alternate between the three; each round gives a p50 and
// a p99, and the figures are the min/median/max of those over the rounds.
// The node's wake-ups per key are its threads' context switches over a node round (read
// from /proc), against the one a key needs.
//   bench_echo [ROUNDS=5] [KEYS=1000] [SPEED=19200]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_caller.h"
#include "menu_login.h"
#include "lineproto/line_client.h"
#include "pc/com_backend.h"
#include "harness/modem_harness.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"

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

// The UART end of zunmodem's second line: answers the call, then echoes each data
// frame at once, until stopped.
class LineEcho {
 public:
  explicit LineEcho(const std::string& socket) : socket_(socket) {}
  ~LineEcho() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    LineClose(client_);
  }
  // Connects with DTR and RTS up (so the hunt group rings this line), echo off.
  bool Connect() {
    std::string error;
    LineSettings settings;
    settings.speed_bps = 19200;
    if (!LineConnect(client_, socket_, kComOutDtr | kComOutRts, settings, error)) return false;
    LineSendData(client_, "ATE0\r", 5);
    return WaitFor("OK");
  }
  // Answers the ring of a call made meanwhile and starts echoing.
  bool Answer() {
    if (!WaitFor("RING")) return false;
    LineSendData(client_, "ATA\r", 4);
    if (!WaitFor("CONNECT")) return false;
    WaitFor("\n", 200);
    thread_ = std::thread([this] { Run(); });
    return true;
  }

 private:
  bool WaitFor(const std::string& text, int timeout_ms = 5000) {
    auto deadline = BenchClock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<LineEvent> events;
    while (got_.find(text) == std::string::npos) {
      if (BenchClock::now() > deadline) return false;
      events.clear();
      if (LineReceive(client_, events, 100) == LineReceiveResult::kClosed) return false;
      for (const LineEvent& e : events)
        if (e.kind == LineEventKind::kData) got_ += e.data;
    }
    got_.erase(0, got_.find(text) + text.size());
    return true;
  }
  void Run() {
    std::vector<LineEvent> events;
    while (!stop_) {
      events.clear();
      if (LineReceive(client_, events, 50) == LineReceiveResult::kClosed) return;
      for (const LineEvent& e : events)
        if (e.kind == LineEventKind::kData) LineSendData(client_, e.data.data(), e.data.size());
    }
  }
  std::string socket_;
  LineClient client_;
  std::string got_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// At least 2 ms between keys, and at a slow connect speed one and a half character
// times: keys faster than the line carries them would measure the line's speed.
std::chrono::microseconds KeyGap(int speed) {
  return std::chrono::microseconds(std::max<int64_t>(2000, int64_t(1.5 * 10 * 1000000.0 / speed)));
}

// Context switches of every thread of a process so far (each is a wake-up after a wait,
// or a preemption).
long ContextSwitches(pid_t pid) {
  long total = 0;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atol(line.substr(line.find(':') + 1).c_str());
    }
  }
  return total;
}

struct RoundFigures {
  double p50_us = 0;
  double p99_us = 0;
};

// Types `keys` keys, each after the echo of the one before; false when an echo is late.
bool TypeKeys(TcpCaller& caller, int keys, bool node_echo, std::chrono::microseconds gap, RoundFigures& out) {
  std::vector<double> us;
  us.reserve(size_t(keys));
  BenchClock::time_point last_sent = BenchClock::now();
  for (int k = 0; k < keys; ++k) {
    bool rub_out = k % 2 == 1;
    std::string key = rub_out ? "\b" : "x";
    std::string echo = rub_out && node_echo ? "\b \b" : key;
    std::this_thread::sleep_until(last_sent + gap);
    BenchClock::time_point sent = BenchClock::now(), arrived;
    last_sent = sent;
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
  std::printf("  %-44s min %7.1f  median %7.1f  max %7.1f us\n", what, Smallest(figures), Median(figures),
              Largest(figures));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  int keys = argc > 2 ? std::clamp(std::atoi(argv[2]), 10, 100000) : 1000;
  int speed = argc > 3 ? std::clamp(std::atoi(argv[3]), 300, 115200) : 19200;
  keys += keys % 2;  // every x rubbed out again
  BoardDir dir;
  if (multinode::MakeBoard(dir, 1, "Moonbeam") != 0) {
    std::fprintf(stderr, "bench_echo: zunnewboard failed\n");
    return 1;
  }
  AppendUsers(dir, {BenchCaller(kCallerName, kCallerPassword, kToday, 900)});
  ModemLines bank(dir.path(), 2, speed);
  NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com(1)}, {"ZUN_CLOCK", kClock}});
  if (!node.WaitForText("Ready for calls", 15000)) {
    std::fprintf(stderr, "bench_echo: the node is not waiting for calls:\n%s\n", node.Screen().c_str());
    return 1;
  }
  TcpCaller caller;
  if (!caller.Dial(bank.port()) || !LogInToMenu(caller, node, kCallerName, kCallerPassword)) return 1;
  EchoServer server;
  TcpCaller plain;
  if (!plain.Dial(server.port())) {
    std::fprintf(stderr, "bench_echo: the echo server did not answer\n");
    return 1;
  }
  LineEcho line_echo(bank.Com(2).substr(5));  // after "line:"
  TcpCaller modem_only;
  if (!line_echo.Connect() || !modem_only.Dial(bank.port()) || !line_echo.Answer()) {
    std::fprintf(stderr, "bench_echo: the second line's echo did not answer\n");
    return 1;
  }
  std::vector<double> node_p50, node_p99, echo_p50, echo_p99, modem_p50, modem_p99, node_wakes;
  for (int r = 0; r < rounds; ++r) {
    RoundFigures n, e, m;
    long switches_before = ContextSwitches(node.pid());
    if (!TypeKeys(caller, keys, true, KeyGap(speed), n)) return 1;
    node_wakes.push_back(double(ContextSwitches(node.pid()) - switches_before) / keys);
    if (!TypeKeys(plain, keys, false, KeyGap(speed), e) || !TypeKeys(modem_only, keys, false, KeyGap(speed), m))
      return 1;
    node_p50.push_back(n.p50_us), node_p99.push_back(n.p99_us);
    echo_p50.push_back(e.p50_us), echo_p99.push_back(e.p99_us);
    modem_p50.push_back(m.p50_us), modem_p99.push_back(m.p99_us);
  }
  caller.Send("G\r");
  std::printf(
      "Keystroke echo at CONNECT %d, %d rounds of %d keys (x and backspace in turn, each sent when the echo\n"
      "before it came and %.1f ms after the key before):\n",
      speed, rounds, keys, double(KeyGap(speed).count()) / 1000);
  PrintLine("menu prompt, raw caller, p50:", node_p50);
  PrintLine("loopback TCP echo server, p50:", echo_p50);
  PrintLine("zunmodem line, echo at its UART end, p50:", modem_p50);
  PrintLine("menu prompt, raw caller, p99:", node_p99);
  PrintLine("loopback TCP echo server, p99:", echo_p99);
  PrintLine("zunmodem line, echo at its UART end, p99:", modem_p99);
  std::printf("  ratio of the medians to the echo server: p50 %.2fx (goal at most 1.5x), p99 %.2fx (goal at most 2x)\n",
              Median(node_p50) / Median(echo_p50), Median(node_p99) / Median(echo_p99));
  std::printf("  ratio of the medians to the zunmodem line's echo: p50 %.2fx, p99 %.2fx\n",
              Median(node_p50) / Median(modem_p50), Median(node_p99) / Median(modem_p99));
  std::printf("  the node's thread wake-ups per key: min %.2f  median %.2f  max %.2f (one needed)\n",
              Smallest(node_wakes), Median(node_wakes), Largest(node_wakes));
  return 0;
}
