#include "caller/tcp_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "harness/child_process.h"

namespace zun {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

int MsLeft(Clock::time_point deadline) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

bool TcpCaller::Connect(int port) { return Connect("127.0.0.1", port); }

bool TcpCaller::Connect(const std::string& address, int port) {
  Close();
  received_.clear();
  cursor_ = 0;
  closed_ = false;
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(uint16_t(port));
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(uint16_t(port));
    length = sizeof *v6;
  } else {
    return false;
  }
  fd_ = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&storage), length) == 0) {
    int one = 1;  // keys go out as typed
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
  }
  Close();
  return false;
}

bool TcpCaller::Dial(int port, int timeout_ms) {
  Clock::time_point deadline = After(timeout_ms);
  do {
    if (!Connect(port)) return false;
    // A busy hunt group says so and hangs up at once; a ringing line says nothing.
    for (Clock::time_point look = After(50); !closed_ && MsLeft(look) > 0;) ReadSome(MsLeft(look));
    if (received_.find("busy") == std::string::npos && !closed_) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (MsLeft(deadline) > 0);
  Close();
  return false;
}

std::unique_ptr<TcpCaller> CallUntilAnswered(int port, const std::string& answered_text, int timeout_ms) {
  constexpr int kLongestPauseMs = 6000;
  Clock::time_point deadline = After(timeout_ms);
  int pause_ms = 250;
  for (;;) {
    auto caller = std::make_unique<TcpCaller>(port);
    if (caller->connected() && caller->WaitFor(answered_text, std::max(0, std::min(3000, MsLeft(deadline)))))
      return caller;
    bool refused = caller->received().find("in the last minute") != std::string::npos;
    caller.reset();
    int wait_ms = refused ? kLongestPauseMs : pause_ms;
    pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
    if (MsLeft(deadline) <= wait_ms) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  }
}

void TcpCaller::Adopt(int fd) {
  Close();
  received_.clear();
  cursor_ = 0;
  closed_ = false;
  fd_ = fd;
}

void TcpCaller::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void TcpCaller::Send(const std::string& bytes) {
  if (fd_ >= 0 && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) closed_ = true;
}

bool TcpCaller::ReadSome(int timeout_ms) {
  if (fd_ < 0 || closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) <= 0) return false;
  static thread_local char buf[65536];
  ssize_t n = recv(fd_, buf, read_size_ < sizeof buf ? read_size_ : sizeof buf, 0);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  received_.append(buf, size_t(n));
  return true;
}

size_t TcpCaller::Find(const std::string& text, int timeout_ms) {
  Clock::time_point deadline = After(timeout_ms);
  for (;;) {
    size_t at = received_.find(text, cursor_);
    if (at != std::string::npos) return at;
    // What is already here gets one look even when the time is up.
    if (closed_ || fd_ < 0 || MsLeft(deadline) <= 0) return std::string::npos;
    ReadSome(MsLeft(deadline));
  }
}

bool TcpCaller::Expect(const std::string& text, int timeout_ms) {
  size_t at = Find(text, timeout_ms);
  if (at == std::string::npos) return false;
  cursor_ = at + text.size();
  return true;
}

bool TcpCaller::ExpectAt(const std::string& text, std::chrono::steady_clock::time_point& arrived,
                         int timeout_ms) {
  if (!Expect(text, timeout_ms)) return false;
  arrived = Clock::now();
  return true;
}

int TcpCaller::ExpectAny(const std::vector<std::string>& texts, int timeout_ms) {
  Clock::time_point deadline = After(timeout_ms);
  for (;;) {
    int first = -1;
    size_t first_at = std::string::npos;
    for (size_t k = 0; k < texts.size(); ++k) {
      size_t at = received_.find(texts[k], cursor_);
      if (at < first_at) first_at = at, first = int(k);
    }
    if (first >= 0) {
      cursor_ = first_at + texts[size_t(first)].size();
      return first;
    }
    if (closed_ || fd_ < 0 || MsLeft(deadline) <= 0) return -1;
    ReadSome(MsLeft(deadline));
  }
}

bool TcpCaller::WaitFor(const std::string& text, int timeout_ms) {
  Clock::time_point deadline = After(timeout_ms);
  while (received_.find(text) == std::string::npos) {
    if (closed_ || fd_ < 0 || MsLeft(deadline) <= 0) return false;
    ReadSome(MsLeft(deadline));
  }
  return true;
}

bool TcpCaller::WaitClosed(int timeout_ms) {
  Clock::time_point deadline = After(timeout_ms);
  while (!closed_ && fd_ >= 0 && MsLeft(deadline) > 0) ReadSome(MsLeft(deadline));
  return closed_;
}

void TcpCaller::Drain(int ms) {
  Clock::time_point deadline = After(ms);
  while (!closed_ && fd_ >= 0 && MsLeft(deadline) > 0) ReadSome(MsLeft(deadline));
}

ProgramRun RunOnCall(int fd, const std::string& directory, const std::vector<std::string>& argv,
                     const std::string& log_name, int timeout_ms) {
  ProgramRun run;
  Clock::time_point start = Clock::now();
  ChildProcess program;
  if (!program.Start(argv, ChildOptions().InDir(directory).OnCall(fd).StderrTo(log_name))) return run;
  run.exit_code = program.Wait(timeout_ms);
  if (run.exit_code != -1) run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

}  // namespace zun
