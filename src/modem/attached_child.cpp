// Starting a program on a socket pair, and knowing when it has ended.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "modem/line_bridge.h"

namespace zun {

bool StartAttached(const std::vector<std::string>& argv, AttachedChild& child,
                   std::string& error, int& exit_code) {
  if (argv.empty()) {
    error = "no program given";
    exit_code = 127;
    return false;
  }
  int pair[2], report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0 ||
      pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot make the program's line: ") + std::strerror(errno);
    exit_code = 125;
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start a process: ") + std::strerror(errno);
    exit_code = 125;
    close(pair[0]);
    close(pair[1]);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    setpgid(0, 0);
    signal(SIGPIPE, SIG_DFL);  // an ignored signal would be inherited through exec
    signal(SIGHUP, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    execvp(args[0], args.data());
    int e = errno;
    ssize_t ignored = write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so signals sent at once find the group
  close(pair[1]);
  close(report[1]);
  int e = 0;
  ssize_t n;
  do {
    n = read(report[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == sizeof e) {
    error = "cannot run " + argv[0] + ": " + std::strerror(e);
    exit_code = (e == ENOENT || e == ENOTDIR) ? 127 : 126;
    close(pair[0]);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
  child.pid = pid;
  child.fd = pair[0];
  child.exit_fd = int(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void SignalAttached(const AttachedChild& child, int sig) {
  if (child.pid > 0) kill(-child.pid, sig);
}

}  // namespace zun
