// Telnet over TLS, and a TCP line (the line service of a modem bank, as a node on
// another machine reaches it), against plain telnet on a local line through the modem
// bank, in one run: echo (one byte from the caller to the program on the line and
// back) and a ZMODEM download (sz on the line under zunline, rz at the caller). The
// caller is the tests' telnet relay, agreeing to binary mode, over TLS (OpenSSL) or
// not; the listeners are :cp437, so the bytes pass as they are and the difference is
// TLS at the caller, or the TCP line (TLS 1.3 on the line key) between the modem bank
// and the program. Rounds alternate the three, and each ratio is taken pair by pair
// (against plain, as speeds: 1.0 means it costs nothing), so a machine whose speed
// drifts still compares like with like.
//   bench_tls_telnet [SIZE=20M] [ROUNDS=3] [ECHOES=300]
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "caller/tcp_caller.h"
#include "lineproto/line_tls.h"
#include "line_answer.h"
#include "harness/modem_harness.h"
#include "harness/node_harness.h"
#include "harness/telnet_relay.h"
#include "transfer_data.h"

namespace {

namespace fs = std::filesystem;
using namespace zun;
using Clock = std::chrono::steady_clock;

bool Fail(const std::string& why, const std::string& detail = "") {
  std::fprintf(stderr, "bench_tls_telnet: %s\n%s%s", why.c_str(), detail.c_str(), detail.empty() ? "" : "\n");
  return false;
}

// Reads one byte at a time until text has come (nothing after it is taken).
bool ReadUntil(int fd, const std::string& text, int timeout_ms) {
  std::string got;
  auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got.find(text) == std::string::npos) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) return false;
    char c;
    if (read(fd, &c, 1) != 1) return false;
    got += c;
  }
  return true;
}

// A call through the listener on port, answered by zunline running line_program.
struct Call {
  std::unique_ptr<ChildProcess> zunline;
  std::unique_ptr<TelnetRelay> relay;
  bool Open(const std::string& dir, const std::string& socket, const std::string& self, int port, bool tls,
            const std::vector<std::string>& line_program) {
    std::vector<std::string> argv = {BinaryPath("src/modem/zunline"), socket, "--", self, kAnswerThenRun};
    argv.insert(argv.end(), line_program.begin(), line_program.end());
    zunline = std::make_unique<ChildProcess>();
    zunline->Start(argv, ChildOptions().StderrTo(dir + "/zunline.log"));
    usleep(200000);  // zunline on the line before the call rings
    for (int tries = 0; tries < 50; ++tries) {
      relay = std::make_unique<TelnetRelay>(port, tls);
      if (relay->local_fd() >= 0) break;
      usleep(100000);
    }
    if (relay->local_fd() < 0) return Fail(std::string("no ") + (tls ? "TLS " : "") + "telnet call");
    return ReadUntil(relay->local_fd(), kAnsweredMarker, 15000) || Fail("the line never answered");
  }
  bool Close() {
    relay.reset();  // the caller hangs up
    int code = zunline->Wait(10000);
    return code == 0 || code == 1 || code == 129 || Fail("zunline ended with " + std::to_string(code));
  }
};

// Microseconds one echo takes, on average over count.
bool Echo(const std::string& dir, const std::string& socket, const std::string& self, int port, bool tls, int count,
          double& us) {
  Call call;
  if (!call.Open(dir, socket, self, port, tls, {"cat"})) return false;
  int fd = call.relay->local_fd();
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    char c = char('a' + i % 26), back = 0;
    if (write(fd, &c, 1) != 1) return Fail("the caller's end is gone");
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0 || read(fd, &back, 1) != 1 || back != c) return Fail("no echo");
  }
  us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
  return call.Close();
}

bool Download(const std::string& dir, const std::string& socket, const std::string& self, int port, bool tls,
              const std::string& file, const std::string& data, double& seconds) {
  Call call;
  if (!call.Open(dir, socket, self, port, tls, {"sz", "-b", "-q", "--", file})) return false;
  std::string into = dir + "/caller";
  fs::remove_all(into);
  fs::create_directory(into);
  ProgramRun rz = RunOnCall(call.relay->local_fd(), into, {"rz", "-b", "-q"}, "rz.log", 600000);
  if (rz.exit_code != 0) return Fail("rz ended with " + std::to_string(rz.exit_code));
  seconds = rz.seconds;
  std::string got;
  if (FILE* f = fopen((into + "/" + fs::path(file).filename().string()).c_str(), "rb")) {
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) got.append(buf, n);
    fclose(f);
  }
  if (got != data) return Fail("the file did not arrive whole");
  return call.Close();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void PrintRow(const char* what, const std::vector<double>& v, const char* format) {
  std::printf("  %-44s", what);
  for (double x : v) std::printf(format, x);
  std::printf("   median ");
  std::printf(format, Median(v));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kAnswerThenRun) return AnswerThenRun(argv + 2);
  std::string size_arg = argc > 1 ? argv[1] : "20M";
  size_t size = TransferSize(size_arg);
  int rounds = argc > 2 ? int(std::clamp(std::atol(argv[2]), 1L, 50L)) : 3;
  int echoes = argc > 3 ? int(std::clamp(std::atol(argv[3]), 10L, 100000L)) : 300;
  if (std::system("command -v rz >/dev/null 2>&1 && command -v sz >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "bench_tls_telnet: lrzsz (rz and sz) is not installed\n");
    return 1;
  }
  std::string self = fs::canonical("/proc/self/exe").string();
  BoardDir dir;
  const std::string data = TransferData(size);
  dir.Write("BIG.BIN", data);
  int tls_port = FreePort(), service_port = FreePort();
  dir.Write("line.key", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n");
  fs::permissions(dir.File("line.key"), fs::perms::owner_read | fs::perms::owner_write);
  setenv("ZUN_LINE_KEY", dir.File("line.key").c_str(), 1);  // zunline's, on the TCP line
  ModemBank bank(dir.path(), 115200, "cp437",
                 {"--telnets", "127.0.0.1:" + std::to_string(tls_port) + ":cp437", "--line-service",
                  "127.0.0.1:" + std::to_string(service_port), "--line-key", dir.File("line.key")});
  const std::string tcp_line =
      "tls:127.0.0.1:" + std::to_string(service_port) + "/" + LineNameOfPath(bank.socket());
  const std::string file = dir.File("BIG.BIN");
  std::vector<double> echo_plain, echo_tls, echo_ratio, down_plain, down_tls, down_ratio;
  std::vector<double> echo_line, echo_line_ratio, down_line, down_line_ratio;
  const double kib = double(size) / 1024;
  for (int round = 0; round < rounds; ++round) {
    double plain_us = 0, tls_us = 0, line_us = 0, plain_s = 0, tls_s = 0, line_s = 0;
    if (!Echo(dir.path(), bank.socket(), self, bank.telnet_port(), false, echoes, plain_us) ||
        !Echo(dir.path(), bank.socket(), self, tls_port, true, echoes, tls_us) ||
        !Echo(dir.path(), tcp_line, self, bank.telnet_port(), false, echoes, line_us) ||
        !Download(dir.path(), bank.socket(), self, bank.telnet_port(), false, file, data, plain_s) ||
        !Download(dir.path(), bank.socket(), self, tls_port, true, file, data, tls_s) ||
        !Download(dir.path(), tcp_line, self, bank.telnet_port(), false, file, data, line_s)) {
      std::fprintf(stderr, "%s\n", dir.Read("zunmodem.log").c_str());
      return 1;
    }
    echo_plain.push_back(plain_us);
    echo_tls.push_back(tls_us);
    echo_ratio.push_back(plain_us / tls_us);
    down_plain.push_back(kib / plain_s);
    down_tls.push_back(kib / tls_s);
    down_ratio.push_back(plain_s / tls_s);
    echo_line.push_back(line_us);
    echo_line_ratio.push_back(plain_us / line_us);
    down_line.push_back(kib / line_s);
    down_line_ratio.push_back(plain_s / line_s);
  }
  std::printf("Telnet over TLS and a TCP line against plain telnet on a local line, %d rounds, %d echoes, a %zu KiB ZMODEM download:\n", rounds,
              echoes, size / 1024);
  PrintRow("echo, plain telnet (us)", echo_plain, "%9.1f");
  PrintRow("echo, telnet over TLS (us)", echo_tls, "%9.1f");
  PrintRow("echo ratio plain / TLS time, pair by pair", echo_ratio, "%9.3f");
  PrintRow("download, plain telnet (KiB/s)", down_plain, "%9.0f");
  PrintRow("download, telnet over TLS (KiB/s)", down_tls, "%9.0f");
  PrintRow("download ratio TLS / plain speed, pair by pair", down_ratio, "%9.3f");
  PrintRow("echo, telnet on a TCP line (us)", echo_line, "%9.1f");
  PrintRow("echo ratio plain / TCP line time, pair by pair", echo_line_ratio, "%9.3f");
  PrintRow("download, telnet on a TCP line (KiB/s)", down_line, "%9.0f");
  PrintRow("download ratio TCP line / plain speed", down_line_ratio, "%9.3f");
  return 0;
}
