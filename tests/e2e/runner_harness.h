// The board as a sysop runs it: tools/zunrun in a board made by zunnewboard, with the
// real zun, zunmodem and zunline of the build tree, called by a TCP caller on the modem
// bank's raw port. The runner gets its own process group, so a test that fails half way
// still leaves no node or modem bank behind.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "caller/wait_until.h"
#include "harness/child_process.h"
#include "harness/modem_harness.h"
#include "harness/node_harness.h"
#include "harness/starter_texts.h"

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
      : board_(board), port_(FreePort()) {
    std::vector<std::string> argv = {"/bin/sh",
                                     std::string(ZUN_SOURCE_DIR) + "/tools/zunrun",
                                     "--zun",
                                     zun.empty() ? BinaryPath("src/node/zun") : zun,
                                     "--zunmodem",
                                     BinaryPath("src/modem/zunmodem"),
                                     "--zunline",
                                     BinaryPath("src/modem/zunline")};
    // A runner that takes its lines from another has no modem bank of its own to call.
    if (std::find(options.begin(), options.end(), "--lines-from") == options.end()) {
      argv.push_back("--raw");
      argv.push_back("127.0.0.1:" + std::to_string(port_));
    }
    argv.insert(argv.end(), options.begin(), options.end());
    // The console keyboard of node 1 is open and never typed on.
    ChildOptions child = ChildOptions().InDir(board.path()).OutputTo(board.File("runner.out")).WithKeys().OwnGroup();
    for (const auto& [k, v] : env) child.env.push_back(k + "=" + v);
    runner_.Start(argv, child);
  }
  // Stopped as a sysop stops it, so it ends its nodes; then its group goes.
  ~BoardRunner() { Stop(); }

  int port() const { return port_; }
  std::string Log() const { return board_.Read("zunrun.log"); }
  bool WaitForLog(const std::string& text, int timeout_ms = 10000) const {
    return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeout_ms);
  }

  // SIGTERM, as `zunrun --stop` sends; the runner's exit status, or -1 when it did not
  // end in time (it is killed then).
  int Stop(int timeout_ms = 10000) { return runner_.Stop(SIGTERM, timeout_ms); }

 private:
  const BoardDir& board_;
  int port_ = 0;
  // Its group is killed at the end, so whatever of it a failed test left running goes.
  ChildProcess runner_;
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
