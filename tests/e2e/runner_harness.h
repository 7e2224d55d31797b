// The board as a sysop runs it: tools/zunrun in a board made by zunnewboard, with the
// real zun, zunmodem and zunline of the build tree, called by a TCP caller on the modem
// bank's raw port. The runner gets its own process group, so a test that fails half way
// still leaves no node or modem bank behind.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "caller/wait_until.h"
#include "modem_harness.h"
#include "node_harness.h"
#include "starter_texts.h"

namespace zun {
namespace runner_test {

using namespace starter_texts;

constexpr const char* kSysop = "JANE DOE";
constexpr const char* kSysopPassword = "SECRET";

// A starter board whose sysop (record 1) is JANE DOE with a known password.
inline int MakeRunnerBoard(const BoardDir& dir) {
  return RunQuietly({BinaryPath("tools/zunnewboard"), dir.path(), "--sysop", kSysop, "--password", kSysopPassword},
                    dir.path());
}

// Processes whose current directory is the board or lies inside it (only ours are
// readable): a node or door the runner left behind would be one.
inline std::vector<pid_t> ProcessesIn(const std::string& board) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    char cwd[4096];
    std::string link = std::string("/proc/") + entry->d_name + "/cwd";
    ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
    if (n <= 0) continue;
    std::string dir(cwd, size_t(n));
    if (dir == board || dir.compare(0, board.size() + 1, board + "/") == 0) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

class BoardRunner {
 public:
  // Starts zunrun in the board with a raw port for callers; env is added to the
  // runner's environment (and so to every node it starts). `zun` replaces the node
  // program when not empty.
  BoardRunner(const BoardDir& board, const std::vector<std::string>& options,
              const std::map<std::string, std::string>& env, const std::string& zun = "")
      : board_(board.path()), port_(FreePort()) {
    std::vector<std::string> argv = {"/bin/sh",
                                     std::string(ZUN_SOURCE_DIR) + "/tools/zunrun",
                                     "--zun",
                                     zun.empty() ? BinaryPath("src/node/zun") : zun,
                                     "--zunmodem",
                                     BinaryPath("src/modem/zunmodem"),
                                     "--zunline",
                                     BinaryPath("src/modem/zunline"),
                                     "--raw",
                                     "127.0.0.1:" + std::to_string(port_)};
    argv.insert(argv.end(), options.begin(), options.end());
    int keys[2];
    if (pipe(keys) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(keys[0], 0);  // the console keyboard of node 1: open, and never typed on
      close(keys[0]);
      close(keys[1]);
      int out = open((board_ + "/runner.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      if (chdir(board_.c_str()) != 0) _exit(127);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
    group_ = pid_;
    close(keys[0]);
    keys_fd_ = keys[1];
  }

  ~BoardRunner() {
    if (pid_ > 0 && Stop(10000) == -1) waitpid(pid_, nullptr, WNOHANG);
    if (group_ > 0) kill(-group_, SIGKILL);  // whatever of it a failed test left running
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (keys_fd_ >= 0) close(keys_fd_);
  }

  int port() const { return port_; }
  std::string Log() const { return ReadFile(board_ + "/zunrun.log"); }
  bool WaitForLog(const std::string& text, int timeout_ms = 10000) const {
    return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeout_ms);
  }

  // SIGTERM, as `zunrun --stop` sends; the runner's exit status, or -1 when it did not
  // end in time.
  int Stop(int timeout_ms = 10000) {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int st = 0;
    bool ended = WaitUntil([&] { return waitpid(pid_, &st, WNOHANG) == pid_; }, timeout_ms);
    if (!ended) return -1;
    pid_ = -1;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
  }

 private:
  static std::string ReadFile(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fd);
    return text;
  }

  std::string board_;
  int port_ = 0;
  pid_t pid_ = -1;
  pid_t group_ = -1;
  int keys_fd_ = -1;
  int status_ = -1;
};

// The caller's minutes left in the last menu prompt received after `from`; -1 if none.
inline int MinutesLeftInPrompt(const std::string& received, size_t from = 0) {
  size_t end = received.rfind(" min left)");
  if (end == std::string::npos || end < from) return -1;
  size_t start = received.rfind('(', end);
  if (start == std::string::npos) return -1;
  return std::atoi(received.substr(start + 1, end - start - 1).c_str());
}

// Logs the sysop in as a plain-text caller and waits for the first menu prompt.
inline bool LogInAsSysop(TcpCaller& caller) {
  const std::vector<std::pair<const char*, std::string>> dialogue = {
      {kGraphicsPrompt, "N\r"},
      {kNamePrompt, std::string(kSysop) + "\r"},
      {kPasswordPrompt, std::string(kSysopPassword) + "\r"},
      {kPausePrompt, "\r"},  // the last login step
  };
  for (const auto& [prompt, reply] : dialogue) {
    if (!caller.WaitFor(prompt, 10000)) return false;
    caller.Send(reply);
  }
  return caller.WaitFor(kMenuPrompt, 10000);
}

}  // namespace runner_test
}  // namespace zun
