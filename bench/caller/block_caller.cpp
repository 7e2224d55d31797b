#include "block_caller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "starter_texts.h"

namespace zun {
namespace {

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

int MsLeft(BenchClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BenchClock::now()).count();
  return left < 0 ? 0 : int(left);
}

}  // namespace

BlockCaller::~BlockCaller() {
  if (fd_ >= 0) close(fd_);
}

bool BlockCaller::Dial(int port, int timeout_ms) {
  auto deadline = BenchClock::now() + std::chrono::milliseconds(timeout_ms);
  while (BenchClock::now() < deadline) {
    fd_ = Connect(port);
    if (fd_ < 0) return false;
    // A busy hunt group answers with a text and hangs up; a ringing line says nothing
    // until the node answers.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 300) == 0) return true;
    char buf[256];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      received_.append(buf, size_t(n));
      return true;
    }
    close(fd_);
    fd_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void BlockCaller::Send(const std::string& bytes) {
  if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) < 0) std::perror("write");
}

bool BlockCaller::ReadSome(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (fd_ < 0 || poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[65536];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  received_.append(buf, size_t(n));
  return true;
}

bool BlockCaller::Expect(const std::string& text, int timeout_ms) {
  BenchClock::time_point ignored;
  return ExpectAt(text, ignored, timeout_ms);
}

bool BlockCaller::ExpectAt(const std::string& text, BenchClock::time_point& arrived, int timeout_ms) {
  auto deadline = BenchClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t at = received_.find(text, cursor_);
    if (at != std::string::npos) {
      arrived = BenchClock::now();
      cursor_ = at + text.size();
      return true;
    }
    if (!ReadSome(MsLeft(deadline))) return false;
  }
}

int BlockCaller::ExpectAny(const std::vector<std::string>& texts, int timeout_ms) {
  auto deadline = BenchClock::now() + std::chrono::milliseconds(timeout_ms);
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
    if (!ReadSome(MsLeft(deadline))) return -1;
  }
}

bool LogInToMenu(BlockCaller& caller, NodeRun& node, const std::string& name, const std::string& password) {
  using namespace starter_texts;
  bool ok = caller.Expect(kGraphicsPrompt, 15000);
  if (ok) caller.Send("N\r");
  ok = ok && caller.Expect(kNamePrompt);
  if (ok) caller.Send(name + "\r");
  ok = ok && caller.Expect(kPasswordPrompt);
  if (ok) caller.Send(password + "\r");
  // Enter at every pause or More prompt of the login steps, up to the menu.
  for (int seen = 1; ok && seen != 0;) {
    seen = caller.ExpectAny({kMenuPrompt, kPausePrompt, kMorePrompt}, 15000);
    if (seen > 0) caller.Send("\r");
    ok = seen >= 0 && node.Running();
  }
  if (!ok) std::fprintf(stderr, "the login did not reach the menu; the caller got:\n%s\n", caller.received().c_str());
  caller.Clear();
  return ok;
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = size_t(fraction * double(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

double Smallest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace zun
