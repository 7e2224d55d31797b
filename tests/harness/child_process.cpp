#include "harness/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "caller/wait_until.h"

extern char** environ;

namespace zun {
namespace {

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Our environment with the entries added (an entry replaces one of the same name).
std::vector<std::string> Environment(const std::vector<std::string>& added) {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& a : added) replaced = replaced || a.compare(0, name.size(), name) == 0;
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), added.begin(), added.end());
  return all;
}

void OpenAs(const std::string& path, int fd) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return;
  dup2(file, fd);
  close(file);
}

}  // namespace

ChildProcess::~ChildProcess() {
  CloseKeys();
  if (Running() || group_ > 0) Kill();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const ChildOptions& options) {
  // Everything the child needs is made before the fork: between fork and exec a
  // threaded test may only make system calls.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(options.env);
  std::vector<char*> c_args = CStrings(args);
  std::vector<char*> c_env = CStrings(env);
  int keys[2] = {-1, -1};
  if (options.keys) {
    if (pipe2(keys, O_CLOEXEC) != 0) return false;
    signal(SIGPIPE, SIG_IGN);  // a node that ended must not end the test that types to it
  }
  pid_ = fork();
  if (pid_ < 0) {
    if (options.keys) {
      close(keys[0]);
      close(keys[1]);
    }
    return false;
  }
  if (pid_ == 0) {
    if (options.own_group) setpgid(0, 0);
    // First, so that relative names of the files below are in its directory.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(127);
    if (options.keys) {
      dup2(keys[0], 0);
      close(keys[0]);
      close(keys[1]);
    }
    if (options.call_fd >= 0) {
      dup2(options.call_fd, 0);
      dup2(options.call_fd, 1);
    }
    if (options.out_fd >= 0) {
      dup2(options.out_fd, 1);
      dup2(options.out_fd, 2);
    }
    if (!options.out.empty()) OpenAs(options.out, 1);
    if (!options.err.empty()) {
      if (options.err == options.out)
        dup2(1, 2);
      else
        OpenAs(options.err, 2);
    }
    execvpe(c_args[0], c_args.data(), c_env.data());
    _exit(127);
  }
  pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
  if (options.own_group) {
    setpgid(pid_, pid_);  // also here, so a kill right after the start reaches the group
    group_ = pid_;
  }
  if (options.keys) {
    close(keys[0]);
    keys_fd_ = keys[1];
  }
  ended_ = false;
  signaled_ = false;
  exit_code_ = -1;
  return true;
}

bool ChildProcess::Reap(bool block) {
  if (pid_ <= 0 || ended_) return ended_;
  int status = 0;
  if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
  ended_ = true;
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  signaled_ = WIFSIGNALED(status);
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

bool ChildProcess::Running() { return pid_ > 0 && !Reap(false); }

int ChildProcess::Wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  if (pidfd_ >= 0 && !ended_) {
    pollfd p{pidfd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) == 1) Reap(true);
    return ended_ ? exit_code_ : -1;
  }
  if (!WaitUntil([&] { return Reap(false); }, timeout_ms)) return -1;
  return exit_code_;
}

int ChildProcess::Stop(int signal, int timeout_ms) {
  if (!Running()) return ended_ ? exit_code_ : -1;
  kill(pid_, signal);
  int code = Wait(timeout_ms);
  if (code != -1) return code;
  Kill();
  return -1;
}

void ChildProcess::Kill() {
  if (group_ > 0) kill(-group_, SIGKILL);  // whatever of it is left running
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  group_ = -1;
}

void ChildProcess::Keys(const std::string& bytes) {
  if (keys_fd_ >= 0 && write(keys_fd_, bytes.data(), bytes.size()) < 0) return;
}

void ChildProcess::CloseKeys() {
  if (keys_fd_ >= 0) close(keys_fd_);
  keys_fd_ = -1;
}

ProcessResult RunProgram(const std::vector<std::string>& argv, int timeout_ms, const std::vector<std::string>& env) {
  ProcessResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  ChildProcess child;
  ChildOptions options = ChildOptions().OutputToFd(out[1]);
  options.env = env;
  bool started = child.Start(argv, options);
  close(out[1]);
  if (!started) {
    close(out[0]);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto left_ms = [&] {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count());
  };
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    int left = left_ms();
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, size_t(n));
  }
  close(out[0]);
  result.exit_code = child.Wait(std::max(100, left_ms()));
  if (result.exit_code == -1) child.Kill();
  return result;
}

int RunQuietly(const std::vector<std::string>& argv, const std::string& dir) {
  ChildProcess child;
  if (!child.Start(argv, ChildOptions().InDir(dir).StdoutTo("/dev/null"))) return -1;
  int code = child.Wait(24 * 3600 * 1000);
  return child.signaled() ? -1 : code;
}

}  // namespace zun
