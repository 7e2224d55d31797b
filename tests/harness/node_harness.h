// Runs the real zun binary in a board directory: keys go in through a pipe on stdin,
// the screen comes back through the ZUN_SCREEN dump, and the run ends in an exit code
// and files on disk, which the tests check.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness/board_dir.h"
#include "harness/child_process.h"
#include "harness/programs.h"

namespace zun {

class NodeRun {
 public:
  // Starts zun with the parameters in dir; env entries are added to the environment
  // (ZUN_SCREEN is set to a file in dir unless given).
  NodeRun(const BoardDir& dir, const std::vector<std::string>& params,
          const std::map<std::string, std::string>& env = {});
  void Keys(const std::string& bytes) { child_.Keys(bytes); }
  void CloseKeys() { child_.CloseKeys(); }
  // The last screen dump (25 lines), or empty before the first one.
  std::string Screen() const;
  // Row 1-25 with one character per column; glyphs outside ASCII read as '#'.
  std::string Row(int row) const;
  // Waits until the screen holds the text; false on timeout (real milliseconds).
  bool WaitForText(const std::string& text, int timeout_ms = 5000) const;
  // Waits for the process to end; the exit code, or -1 on timeout (the process is
  // killed) or when a signal ended it.
  int Wait(int timeout_ms = 5000);
  bool Running() { return child_.Running(); }
  pid_t pid() const { return child_.pid(); }

 private:
  ChildProcess child_;
  std::string screen_file_;
};

// A command line of a menu file in its fixed columns: key, code, level 0, text, argument.
inline std::string MenuSlot(const std::string& key, int code, const std::string& text,
                            const std::string& argument) {
  char line[128];
  std::snprintf(line, sizeof line, "%-9s%3d %5d  %-29s%s", key.c_str(), code, 0, text.c_str(), argument.c_str());
  return line;
}

}  // namespace zun
