#include "daemon_fixture.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace zun {

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<char*> CArgs(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

bool WaitExit(int pid, int timeout_ms, int& code) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }
    if (NowMs() >= end) return false;
    SleepMs(5);
  }
}

// The port of "<what>ADDR:PORT" in the log, 0 if absent.
int PortAfter(const std::string& log, const std::string& what) {
  size_t at = log.find(what);
  if (at == std::string::npos) return 0;
  size_t end = log.find('\n', at);
  size_t colon = log.rfind(':', end);
  return std::atoi(log.c_str() + colon + 1);
}

}  // namespace

std::string TempDir() {
  char tmpl[] = "/tmp/zunmodemtestXXXXXX";
  return mkdtemp(tmpl);
}

void RemoveTree(const std::string& dir) {
  if (dir.empty()) return;
  std::string cmd = "rm -rf '" + dir + "'";
  int ignored = std::system(cmd.c_str());
  (void)ignored;
}

std::string ZunBinary(const std::string& name) {
  return std::string(ZUN_BIN_DIR) + "/src/modem/" + name;
}

ProcessResult RunProgram(const std::vector<std::string>& argv, int timeout_ms,
                         const std::vector<std::string>& env) {
  ProcessResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    auto args = CArgs(argv);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  int64_t end = NowMs() + timeout_ms;
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    int left = int(end - NowMs());
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, size_t(n));
  }
  close(out[0]);
  if (!WaitExit(pid, std::max(100, int(end - NowMs())), result.exit_code)) {
    kill(pid, SIGKILL);
    WaitExit(pid, 1000, result.exit_code);
    result.exit_code = -1;
  }
  return result;
}

bool ModemDaemon::Start(const std::vector<std::string>& args, double clock_rate) {
  if (dir.empty()) dir = TempDir();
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
  std::string rate = "ZUN_CLOCK_RATE=" + std::to_string(clock_rate);
  // Emptied before the child starts, so a restart never reads the last run's ports.
  close(open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  pid = fork();
  if (pid == 0) {
    int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    dup2(fd, 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    putenv(const_cast<char*>(rate.c_str()));
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    auto c = CArgs(argv);
    execv(c[0], c.data());
    _exit(127);
  }
  int64_t end = NowMs() + 5000;
  while (NowMs() < end) {
    std::string log = Log();
    size_t ready = 0;
    for (size_t at = log.find("zunmodem: "); at != std::string::npos; at = log.find("zunmodem: ", at + 1)) {
      if (log.compare(at, 15, "zunmodem: line ") == 0 || log.compare(at, 20, "zunmodem: listening ") == 0)
        ++ready;
    }
    if (ready >= expected) {
      telnet_port = PortAfter(log, "telnet callers on ");
      raw_port = PortAfter(log, "raw callers on ");
      web_port = PortAfter(log, "web callers on ");
      ssh_port = PortAfter(log, "ssh callers on ");
      telnets_port = PortAfter(log, "telnets callers on ");
      webs_port = PortAfter(log, "webs callers on ");
      return true;
    }
    int code;
    if (WaitExit(pid, 0, code)) {
      pid = -1;
      return false;
    }
    SleepMs(5);
  }
  return false;
}

std::string ModemDaemon::Calls() const {
  std::ifstream in(calls_path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ModemDaemon::Log() const {
  std::ifstream in(log_path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ModemDaemon::WaitForLog(const std::string& text, int timeout_ms) const {
  int64_t end = NowMs() + timeout_ms;
  while (Log().find(text) == std::string::npos) {
    if (NowMs() >= end) return false;
    SleepMs(2);
  }
  return true;
}

int ModemDaemon::Stop() {
  if (pid < 0) return -1;
  kill(pid, SIGTERM);
  int code = -1;
  if (!WaitExit(pid, 3000, code)) {
    kill(pid, SIGKILL);
    WaitExit(pid, 1000, code);
    code = -1;
  }
  pid = -1;
  return code;
}

ModemDaemon::~ModemDaemon() {
  Stop();
  RemoveTree(dir);
}

bool UartPeer::Connect(const std::string& path, uint8_t mcr, uint32_t speed) {
  std::string error;
  received.clear();
  closed = false;
  return LineConnect(client, path, mcr, LineSettings{speed, 8, 'N', 1}, &error);
}

namespace {

// One round of reading for a UART peer.
void Pump(UartPeer& peer, int timeout_ms) {
  std::vector<LineEvent> events;
  LineReceiveResult r = LineReceive(peer.client, events, timeout_ms);
  for (const LineEvent& e : events) {
    if (e.kind == LineEventKind::Data) peer.received += e.data;
    if (e.kind == LineEventKind::Status) peer.status = e.lines;
  }
  if (r == LineReceiveResult::Closed) peer.closed = true;
}

// Either end reads until the text has come, and drops what came up to its end; false
// when the time is up or the connection closed first.
template <typename End>
bool WaitForText(End& end_point, const std::string& text, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    size_t at = end_point.received.find(text);
    if (at != std::string::npos) {
      end_point.received.erase(0, at + text.size());
      return true;
    }
    int left = int(end - NowMs());
    if (left <= 0 || end_point.closed) return false;
    Pump(end_point, left);
  }
}

// Either end reads whatever comes for ms.
template <typename End>
void DrainFor(End& end_point, int ms) {
  int64_t end = NowMs() + ms;
  for (int left = ms; left > 0 && !end_point.closed; left = int(end - NowMs())) Pump(end_point, left);
}

}  // namespace

bool UartPeer::WaitFor(const std::string& text, int timeout_ms) { return WaitForText(*this, text, timeout_ms); }

bool UartPeer::WaitStatus(uint8_t mask, bool on, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    if (on ? (status & mask) == mask : (status & mask) == 0) return true;
    int left = int(end - NowMs());
    if (left <= 0 || closed) return false;
    Pump(*this, left);
  }
}

void UartPeer::Drain(int ms) { DrainFor(*this, ms); }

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
