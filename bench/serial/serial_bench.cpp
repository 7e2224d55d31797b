// The serial port's costs: CPU used by an open, idle line, and the round trip of one
// byte through the line socket, the UART, the interrupt handler and the driver's
// queues, with a fake modem echoing.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "lineproto/line_protocol.h"
#include "pc/clock.h"
#include "pc/com_backends.h"
#include "pc/com_ports.h"
#include "pc/idle.h"
#include "serial/serial.h"

namespace zun {
namespace {

// A modem that reports carrier and sends every data frame straight back. It blocks in
// poll() with no timeout, so it adds nothing to an idle measurement.
class EchoModem {
 public:
  EchoModem() {
    char tmpl[] = "/tmp/zun_bench_XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/line";
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 1) != 0)
      std::perror("echo modem");
    thread_ = std::thread([this] { Run(); });
    thread_.detach();  // ends with the process
  }
  const std::string& path() const { return path_; }

 private:
  void Run() {
    int fd = accept(listen_fd_, nullptr, nullptr);
    std::string hello;
    AppendStatusFrame(hello, 0xB0);  // DCD, DSR, CTS
    send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    LineDecoder decoder;
    for (;;) {
      pollfd pfd{fd, POLLIN, 0};
      if (poll(&pfd, 1, -1) <= 0) continue;
      char buf[4096];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      FeedLineDecoder(decoder, buf, size_t(n));
      LineEvent event;
      std::string out;
      while (TakeLineEvent(decoder, event))
        if (event.kind == LineEventKind::kData) AppendDataFrames(out, event.data.data(), event.data.size());
      if (!out.empty()) send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    }
  }
  std::string dir_, path_;
  int listen_fd_ = -1;
  std::thread thread_;
};

EchoModem& Modem() {
  static EchoModem* modem = [] {
    auto* m = new EchoModem;
    AttachComBackend(1, MakeLineBackend(m->path()));
    ComInit(0, 0, 0, 0, 0);
    ComOpen(1, 19200, 'N', 8, 1);
    return m;
  }();
  return *modem;
}

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The waiting loop of a node: poll the line, sleep until something happens or the
// clock's next second.
void BM_IdleLineCpu(benchmark::State& state) {
  Modem();
  for (auto _ : state) {
    double cpu_start = CpuSeconds();
    auto wall_start = std::chrono::steady_clock::now();
    auto end = wall_start + std::chrono::seconds(3);
    long polls = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (ComCharReady()) {
        uint8_t byte;
        ComGetChar(&byte);
        continue;
      }
      ComCarrier();
      ++polls;
      IdleWait(MsToNextSecond());
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    state.SetIterationTime(wall);
    state.counters["cpu_ms_per_wall_s"] = (CpuSeconds() - cpu_start) * 1000 / wall;
    state.counters["polls_per_s"] = double(polls) / wall;
  }
}
BENCHMARK(BM_IdleLineCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ByteRoundTrip(benchmark::State& state) {
  Modem();
  uint8_t value = 0;
  for (auto _ : state) {
    ComPutChar(++value);
    uint8_t echoed;
    while (!ComGetChar(&echoed)) IdleWait(1000);
    if (echoed != value) state.SkipWithError("echo mismatch");
  }
}
BENCHMARK(BM_ByteRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zun

BENCHMARK_MAIN();
