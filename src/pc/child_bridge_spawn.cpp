// fork and exec of COMMAND.COM's programs. Between fork and exec the child of this
// multi-threaded process only makes async-signal-safe calls; everything it needs is
// prepared before the fork.
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "lineproto/line_client.h"
#include "pc/child_bridge.h"
#include "pc/heartbeat.h"

namespace zun {
namespace {

constexpr int kSocketBufferBytes = 32768;  // caller bytes held for the child: not many
constexpr int kPacedSocketBufferBytes = 4096;  // the child's bytes held for a paced line

void CloseIf(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The terminal's foreground to the process group; SIGTTOU blocked, as the caller may
// be in the background by now.
void GiveTerminal(pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(STDIN_FILENO, group);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

[[noreturn]] void ExecInChild(char* const* argv, bool foreground, int io_fd, int err_fd,
                              int report_fd, int max_fd) {
  setpgid(0, 0);
  if (foreground) {
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
  }
  for (int sig = 1; sig < 32; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (io_fd >= 0) {
    dup2(io_fd, STDIN_FILENO);
    dup2(io_fd, STDOUT_FILENO);
  }
  if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
  // None of the node's descriptors (its line socket, its files) reach the program; the
  // report pipe stays open until the exec succeeds.
  if (syscall(SYS_close_range, 3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < max_fd; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  execvp(argv[0], argv);
  int err = errno;
  ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

}  // namespace

bool StartChild(const std::vector<std::string>& argv, ChildStdio stdio, ChildProcess& child,
                int* error) {
  child = ChildProcess{};
  *error = 0;
  if (argv.empty()) {
    *error = ENOENT;
    return false;
  }
  const bool on_line = stdio != ChildStdio::kHostTerminal;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  long open_max = sysconf(_SC_OPEN_MAX);
  int max_fd = open_max > 0 && open_max < 65536 ? int(open_max) : 65536;

  int pair[2] = {-1, -1}, err_pipe[2] = {-1, -1}, report[2] = {-1, -1};
  auto fail = [&](int err) {
    CloseIf(pair[0]);
    CloseIf(pair[1]);
    CloseIf(err_pipe[0]);
    CloseIf(err_pipe[1]);
    CloseIf(report[0]);
    CloseIf(report[1]);
    *error = err;
    return false;
  };
  if (pipe2(report, O_CLOEXEC) != 0) return fail(errno);
  if (on_line) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return fail(errno);
    if (stdio == ChildStdio::kLine && pipe2(err_pipe, O_CLOEXEC) != 0) return fail(errno);
    int size = kSocketBufferBytes;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    // On a paced line the program's writes wait where it writes, as on a serial port,
    // instead of far ahead of the line (a protocol program would time out).
    if (LinePacingWanted()) {
      size = kPacedSocketBufferBytes;
      setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
  }
  child.foreground = !on_line && isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();

  pid_t pid = fork();
  if (pid < 0) return fail(errno);
  if (pid == 0) ExecInChild(args.data(), child.foreground, pair[1], err_pipe[1], report[1], max_fd);

  setpgid(pid, pid);  // here too, so a signal sent at once finds the group
  if (child.foreground) GiveTerminal(pid);
  int unread_fd = pair[1] >= 0 ? fcntl(pair[1], F_DUPFD_CLOEXEC, 3) : -1;
  CloseIf(pair[1]);
  CloseIf(err_pipe[1]);
  CloseIf(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  CloseIf(report[0]);
  if (n == ssize_t(sizeof err)) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (child.foreground) GiveTerminal(getpgrp());
    child.foreground = false;
    CloseIf(unread_fd);
    return fail(err);
  }
  child.pid = pid;
  child.io_fd = pair[0];
  child.err_fd = err_pipe[0];
  if (child.io_fd >= 0) fcntl(child.io_fd, F_SETFL, fcntl(child.io_fd, F_GETFL) | O_NONBLOCK);
  if (child.err_fd >= 0) fcntl(child.err_fd, F_SETFL, fcntl(child.err_fd, F_GETFL) | O_NONBLOCK);
  child.exit_fd = int(syscall(SYS_pidfd_open, pid, 0));
  child.unread_fd = unread_fd;  // shares the child's file status flags: read with MSG_DONTWAIT
  return true;
}

int WaitForChild(ChildProcess& child) {
  WaitingHeld waiting;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(child.pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      status = 0;
      break;
    }
    if (!WIFSTOPPED(status)) break;
    // Stopped (Ctrl+Z with nobody to take it over): it carries on, holding the terminal.
    if (child.foreground) GiveTerminal(child.pid);
    kill(-child.pid, SIGCONT);
  }
  if (child.foreground) GiveTerminal(getpgrp());
  child.foreground = false;
  CloseIf(child.exit_fd);
  child.pid = -1;
  return ExitCodeOfStatus(status);
}

int ExitCodeOfStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace zun
