// The modem bank's two doors compared in one run: echo latency (one byte from the
// caller to the line's UART and back) and download throughput (256 KiB of binary
// data, all 256 byte values, from the UART to the caller, as a ZMODEM download's data
// moves) over SSH against the same over telnet. Both listeners are :cp437, so the
// bytes pass as they are and the difference is the transport. The SSH caller is
// libssh's client; the telnet caller agrees to binary mode and undoes IAC doubling.
#include <benchmark/benchmark.h>
#include <libssh/libssh.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>

#include "harness/modem_harness.h"

namespace zun {
namespace {

constexpr size_t kDownloadBytes = 256 * 1024;

class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  virtual bool Send(const std::string& bytes) = 0;
  // Appends at least one data byte to out; false when the connection is gone.
  virtual bool Receive(std::string& out) = 0;
};

class TelnetEnd final : public CallerEnd {
 public:
  explicit TelnetEnd(int port) { tcp_.Connect(port); }
  // Answers the server's opening negotiation, so the call runs in binary mode.
  void Settle() {
    std::string ignored;
    for (int rounds = 0; rounds < 5; ++rounds) {
      pollfd p{tcp_.fd(), POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = recv(tcp_.fd(), buf, sizeof buf, 0);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) Decode(uint8_t(buf[i]), ignored);
    }
  }
  bool Send(const std::string& bytes) override {
    std::string out;
    for (char c : bytes) {
      out += c;
      if (c == '\xff') out += c;
    }
    return send(tcp_.fd(), out.data(), out.size(), MSG_NOSIGNAL) == ssize_t(out.size());
  }
  bool Receive(std::string& out) override {
    size_t before = out.size();
    while (out.size() == before) {
      char buf[65536];
      ssize_t n = recv(tcp_.fd(), buf, sizeof buf, 0);
      if (n <= 0) return false;
      for (ssize_t i = 0; i < n; ++i) Decode(uint8_t(buf[i]), out);
    }
    return true;
  }

 private:
  // IAC IAC is a data byte; WILL/DO get the binary mode agreed, the rest is refused.
  void Decode(uint8_t b, std::string& out) {
    switch (state_) {
      case 0:
        if (b == 255) state_ = 1; else out += char(b);
        return;
      case 1:
        if (b == 255) { out += char(b); state_ = 0; }
        else if (b >= 251) { verb_ = b; state_ = 2; }
        else if (b == 250) state_ = 3;
        else state_ = 0;
        return;
      case 2: {
        bool agree = b == 0 || b == 3 || (b == 1 && verb_ == 251);
        uint8_t reply = verb_ == 251 || verb_ == 252 ? (agree ? 253 : 254) : (agree ? 251 : 252);
        if (verb_ == 251 || verb_ == 253) {
          char answer[3] = {char(255), char(reply), char(b)};
          send(tcp_.fd(), answer, 3, MSG_NOSIGNAL);
        }
        state_ = 0;
        return;
      }
      default:  // inside a sub-negotiation until IAC SE
        if (b == 255) state_ = 4; else if (state_ == 4 && b == 240) state_ = 0; else state_ = 3;
        return;
    }
  }
  TcpCaller tcp_;
  int state_ = 0;
  uint8_t verb_ = 0;
};

class SshEnd final : public CallerEnd {
 public:
  explicit SshEnd(int port) {
    session_ = ssh_new();
    unsigned int p = unsigned(port);
    int verbosity = SSH_LOG_NOLOG;
    ssh_options_set(session_, SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(session_, SSH_OPTIONS_PORT, &p);
    ssh_options_set(session_, SSH_OPTIONS_USER, "bench");
    ssh_options_set(session_, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
    if (ssh_connect(session_) != SSH_OK || ssh_userauth_none(session_, nullptr) != SSH_AUTH_SUCCESS) return;
    channel_ = ssh_channel_new(session_);
    if (ssh_channel_open_session(channel_) != SSH_OK ||
        ssh_channel_request_pty_size(channel_, "syncterm", 80, 24) != SSH_OK ||
        ssh_channel_request_shell(channel_) != SSH_OK)
      return;
    ok_ = true;
  }
  ~SshEnd() override {
    if (channel_) ssh_channel_free(channel_);
    ssh_disconnect(session_);
    ssh_free(session_);
  }
  bool ok() const { return ok_; }
  bool Send(const std::string& bytes) override {
    return ssh_channel_write(channel_, bytes.data(), uint32_t(bytes.size())) == int(bytes.size());
  }
  bool Receive(std::string& out) override {
    char buf[65536];
    int n = ssh_channel_read(channel_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out.append(buf, size_t(n));
    return true;
  }

 private:
  ssh_session session_ = nullptr;
  ssh_channel channel_ = nullptr;
  bool ok_ = false;
};

struct Door {
  ModemDaemon daemon;
  UartPeer uart;
  std::unique_ptr<CallerEnd> caller;

  // Starts zunmodem, calls it through the door and answers on the UART.
  bool Open(bool ssh) {
    daemon.dir = TempDir();
    if (!daemon.Start({"--line", daemon.Path("l1") + ":115200", "--telnet", "0:cp437", "--ssh", "0:cp437",
                       "--ssh-key", daemon.Path("key")}) ||
        !uart.Connect(daemon.Path("l1")) || !uart.Command("ATE0"))
      return false;
    if (ssh) {
      auto end = std::make_unique<SshEnd>(daemon.ssh_port);
      if (!end->ok()) return false;
      caller = std::move(end);
    } else {
      auto end = std::make_unique<TelnetEnd>(daemon.telnet_port);
      end->Settle();
      caller = std::move(end);
    }
    if (!uart.WaitFor("RING", 10000) || !uart.Command("ATA", "CONNECT")) return false;
    uart.received.clear();
    return true;
  }

  bool UartTakes(size_t count) {
    while (uart.received.size() < count) {
      std::vector<LineEvent> events;
      if (LineReceive(uart.client, events, 5000) != LineReceiveResult::kEvents) return false;
      for (const LineEvent& e : events)
        if (e.kind == LineEventKind::kData) uart.received += e.data;
    }
    return true;
  }
};

void EchoLatency(benchmark::State& state, bool ssh) {
  Door door;
  if (!door.Open(ssh)) {
    state.SkipWithError("the call did not come up");
    return;
  }
  std::string back;
  for (auto _ : state) {
    back.clear();
    if (!door.caller->Send("x") || !door.UartTakes(1)) break;
    door.uart.Send(door.uart.received);
    door.uart.received.clear();
    if (!door.caller->Receive(back)) {
      state.SkipWithError("caller lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void DownloadThroughput(benchmark::State& state, bool ssh) {
  Door door;
  if (!door.Open(ssh)) {
    state.SkipWithError("the call did not come up");
    return;
  }
  std::string data(kDownloadBytes, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 7 + i / 256) & 0xFF);
  std::string got;
  for (auto _ : state) {
    got.clear();
    for (size_t at = 0; at < data.size(); at += 16384) door.uart.Send(data.substr(at, 16384));
    while (got.size() < data.size())
      if (!door.caller->Receive(got)) {
        state.SkipWithError("caller lost");
        return;
      }
    if (got != data) {
      state.SkipWithError("the data changed on the way");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * data.size()));
}

BENCHMARK_CAPTURE(EchoLatency, telnet, false)->UseRealTime();
BENCHMARK_CAPTURE(EchoLatency, ssh, true)->UseRealTime();
BENCHMARK_CAPTURE(DownloadThroughput, telnet, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DownloadThroughput, ssh, true)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zun

BENCHMARK_MAIN();
