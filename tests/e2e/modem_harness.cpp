#include "modem_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "node_harness.h"

namespace zun {

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

ModemBank::ModemBank(const std::string& dir, int speed, const std::string& charset) {
  socket_ = dir + "/line1.sock";
  port_ = FreePort();
  std::string line = socket_ + ":" + std::to_string(speed);
  std::string raw = "127.0.0.1:" + std::to_string(port_) + ":" + charset;
  std::string bin = BinaryPath("src/modem/zunmodem");
  pid_ = fork();
  if (pid_ == 0) {
    int log = open((dir + "/zunmodem.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 2);
    std::string calls = dir + "/calls.log";
    execl(bin.c_str(), bin.c_str(), "--line", line.c_str(), "--raw", raw.c_str(), "--log", calls.c_str(),
          "--per-address", "0", "--rate", "0", nullptr);
    _exit(127);
  }
  for (int i = 0; i < 200 && access(socket_.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ModemBank::~ModemBank() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

TcpCaller::TcpCaller(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

TcpCaller::~TcpCaller() {
  if (fd_ >= 0) close(fd_);
}

void TcpCaller::Send(const std::string& bytes) {
  if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) < 0) return;
}

bool TcpCaller::WaitFor(const std::string& text, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (received_.find(text) == std::string::npos) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    // Under a millisecond left still gets one look at what has arrived.
    if (left < 0 || fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return received_.find(text) != std::string::npos;
    received_.append(buf, size_t(n));
  }
  return true;
}

bool TcpCaller::WaitClosed(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (fd_ >= 0) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return true;
    received_.append(buf, size_t(n));
  }
  return true;
}

}  // namespace zun
