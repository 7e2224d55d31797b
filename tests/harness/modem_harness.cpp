#include "harness/modem_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "caller/wait_until.h"

namespace zun {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The port of "<what>ADDR:PORT" in the log, 0 if absent.
int PortAfter(const std::string& log, const std::string& what) {
  size_t at = log.find(what);
  if (at == std::string::npos) return 0;
  size_t end = log.find('\n', at);
  size_t colon = log.rfind(':', end);
  return std::atoi(log.c_str() + colon + 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

bool ModemDaemon::Start(const std::vector<std::string>& args, double clock_rate) {
  if (dir.empty()) dir = TempDir("zunmodemtest");
  log_path = dir + "/zunmodem.log";
  size_t expected = 0;
  for (const std::string& a : args)
    if (a == "--line" || a == "--telnet" || a == "--raw" || a == "--ssh" || a == "--web") ++expected;
  std::vector<std::string> argv{ZunBinary("zunmodem")};
  argv.insert(argv.end(), args.begin(), args.end());
  calls_path = dir + "/calls.log";
  if (std::find(args.begin(), args.end(), "--log") == args.end()) {
    argv.push_back("--log");
    argv.push_back(calls_path);
  }
  // Every test caller comes from one address: the limits only where a test sets them.
  for (const char* limit : {"--per-address", "--rate", "--connections-per-address"}) {
    if (std::find(args.begin(), args.end(), limit) != args.end()) continue;
    argv.push_back(limit);
    argv.push_back("0");
  }
  // Files zunmodem makes (a TLS certificate) land in dir; a fresh log, so a restart
  // never reads the last run's ports.
  ChildOptions options = ChildOptions().InDir(dir).OutputTo(log_path);
  if (clock_rate > 0) options.env.push_back("ZUN_CLOCK_RATE=" + std::to_string(clock_rate));
  options.env.insert(options.env.end(), env.begin(), env.end());
  close(open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (!process.Start(argv, options)) return false;
  pid = process.pid();
  bool ready = WaitUntil(
      [&] {
        std::string log = Log();
        size_t lines = 0;
        for (size_t at = log.find("zunmodem: "); at != std::string::npos; at = log.find("zunmodem: ", at + 1)) {
          if (log.compare(at, 15, "zunmodem: line ") == 0 || log.compare(at, 20, "zunmodem: listening ") == 0)
            ++lines;
        }
        return lines >= expected || !process.Running();
      },
      5000);
  if (!process.Running()) {
    pid = -1;
    return false;
  }
  if (!ready) return false;
  std::string log = Log();
  telnet_port = PortAfter(log, "telnet callers on ");
  raw_port = PortAfter(log, "raw callers on ");
  web_port = PortAfter(log, "web callers on ");
  ssh_port = PortAfter(log, "ssh callers on ");
  telnets_port = PortAfter(log, "telnets callers on ");
  webs_port = PortAfter(log, "webs callers on ");
  return true;
}

std::string ModemDaemon::Calls() const { return ReadAll(calls_path); }

std::string ModemDaemon::Log() const { return ReadAll(log_path); }

bool ModemDaemon::WaitForLog(const std::string& text, int timeout_ms) const {
  return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeout_ms);
}

bool ModemDaemon::WaitForCalls(const std::string& text, int timeout_ms) const {
  return WaitUntil([&] { return Calls().find(text) != std::string::npos; }, timeout_ms);
}

int ModemDaemon::Stop() {
  if (pid < 0) return -1;
  pid = -1;
  return process.Stop(SIGTERM, 3000);
}

ModemDaemon::~ModemDaemon() {
  Stop();
  if (remove_dir) RemoveTree(dir);
}

ModemBank::ModemBank(const std::string& dir, int speed, const std::string& charset,
                     const std::vector<std::string>& extra)
    : socket_(dir + "/line1.sock") {
  daemon_.dir = dir;
  daemon_.remove_dir = false;
  std::vector<std::string> args = {"--line", socket_ + ":" + std::to_string(speed), "--raw",
                                   "127.0.0.1:0:" + charset, "--telnet", "127.0.0.1:0:cp437"};
  args.insert(args.end(), extra.begin(), extra.end());
  daemon_.Start(args, 0);  // the node's clock rate, as set for the test
}

ModemLines::ModemLines(const std::string& dir, int lines, int speed) {
  daemon_.dir = dir;
  daemon_.remove_dir = false;
  std::vector<std::string> args;
  for (int k = 1; k <= lines; ++k) {
    sockets_.push_back(dir + "/line" + std::to_string(k) + ".sock");
    args.push_back("--line");
    args.push_back(sockets_.back() + ":" + std::to_string(speed));
  }
  args.push_back("--raw");
  args.push_back("127.0.0.1:0");
  args.push_back("--telnet");
  args.push_back("127.0.0.1:0:cp437");
  daemon_.Start(args, 0);  // the node's clock rate, as set for the test
}

bool UartPeer::Connect(const std::string& path, uint8_t mcr, uint32_t speed) {
  std::string error;
  received.clear();
  closed = false;
  return LineConnect(client, path, mcr, LineSettings{speed, 8, 'N', 1}, error);
}

namespace {

// One round of reading for a UART peer.
void Pump(UartPeer& peer, int timeout_ms) {
  std::vector<LineEvent> events;
  LineReceiveResult r = LineReceive(peer.client, events, timeout_ms);
  for (const LineEvent& e : events) {
    if (e.kind == LineEventKind::kData) peer.received += e.data;
    if (e.kind == LineEventKind::kStatus) peer.status = e.lines;
  }
  if (r == LineReceiveResult::kClosed) peer.closed = true;
}

}  // namespace

bool UartPeer::WaitFor(const std::string& text, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    size_t at = received.find(text);
    if (at != std::string::npos) {
      received.erase(0, at + text.size());
      return true;
    }
    int left = int(end - NowMs());
    if (left <= 0 || closed) return false;
    Pump(*this, left);
  }
}

bool UartPeer::WaitStatus(uint8_t mask, bool on, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    if (on ? (status & mask) == mask : (status & mask) == 0) return true;
    int left = int(end - NowMs());
    if (left <= 0 || closed) return false;
    Pump(*this, left);
  }
}

void UartPeer::Drain(int ms) {
  int64_t end = NowMs() + ms;
  for (int left = ms; left > 0 && !closed; left = int(end - NowMs())) Pump(*this, left);
}

bool UartPeer::WaitClosed(int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (int left = timeout_ms; !closed && left > 0; left = int(end - NowMs())) Pump(*this, left);
  return closed;
}

bool UartPeer::Command(const std::string& line, const std::string& result) {
  Send(line + "\r");
  return WaitFor(result);
}

}  // namespace zun
