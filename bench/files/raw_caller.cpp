#include "raw_caller.h"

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

namespace zun {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

RawCaller::~RawCaller() { HangUp(); }

void RawCaller::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool RawCaller::Dial(int port, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    HangUp();
    received_.clear();
    cursor_ = 0;
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      HangUp();
      return false;
    }
    // A busy hunt group says so and hangs up at once; a ringing line says nothing.
    for (Clock::time_point look = Clock::now() + std::chrono::milliseconds(50); fd_ >= 0 && MsLeft(look) > 0;)
      ReadByte(MsLeft(look));
    if (received_.find("busy") == std::string::npos && fd_ >= 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (MsLeft(deadline) > 0);
  HangUp();
  return false;
}

void RawCaller::Send(const std::string& bytes) {
  if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) < 0) HangUp();
}

// One byte, waiting up to timeout_ms; false on timeout, or when the call ended (fd_
// then becomes -1).
bool RawCaller::ReadByte(int timeout_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) <= 0) return false;
  char c;
  if (read(fd_, &c, 1) != 1) {
    HangUp();
    return false;
  }
  received_ += c;
  return true;
}

size_t RawCaller::Find(const std::string& text, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  size_t at;
  while ((at = received_.find(text, cursor_)) == std::string::npos) {
    if (fd_ < 0 || MsLeft(deadline) <= 0) return std::string::npos;
    ReadByte(MsLeft(deadline));
  }
  return at;
}

bool RawCaller::Expect(const std::string& text, int timeout_ms) {
  size_t at = Find(text, timeout_ms);
  if (at == std::string::npos) return false;
  cursor_ = at + text.size();
  return true;
}

ProgramRun RunOnCall(int fd, const std::string& directory, const std::vector<std::string>& argv,
                     const std::string& log_name, int timeout_ms) {
  ProgramRun run;
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    int log = open(log_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) dup2(log, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  Clock::time_point deadline = start + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return run;
    }
    if (MsLeft(deadline) <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return run;
}

}  // namespace zun
