// One byte from a TCP caller through zunmodem to the line's UART and back.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>

#include "harness/modem_harness.h"

namespace zun {
namespace {

void BM_ByteRoundTrip(benchmark::State& state) {
  ModemDaemon daemon;
  daemon.dir = TempDir();
  UartPeer uart;
  TcpCaller caller;
  if (!daemon.Start({"--line", daemon.Path("l1"), "--raw", "0"}) || !uart.Connect(daemon.Path("l1")) ||
      !uart.Command("ATE0") || !caller.Connect(daemon.raw_port) || !uart.WaitFor("RING") ||
      !uart.Command("ATA", "CONNECT")) {
    state.SkipWithError("zunmodem did not come up");
    return;
  }
  uart.received.clear();
  for (auto _ : state) {
    char c = 'x';
    send(caller.fd(), &c, 1, MSG_NOSIGNAL);
    while (uart.received.empty()) {
      std::vector<LineEvent> events;
      LineReceive(uart.client, events, -1);
      for (const LineEvent& e : events)
        if (e.kind == LineEventKind::kData) uart.received += e.data;
    }
    uart.Send(uart.received);
    uart.received.clear();
    char back;
    if (recv(caller.fd(), &back, 1, 0) != 1) {
      state.SkipWithError("caller lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ByteRoundTrip)->UseRealTime();

}  // namespace
}  // namespace zun

BENCHMARK_MAIN();
