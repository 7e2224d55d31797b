// Runs the real zun binary in a temporary board directory: keys go in through a pipe on
// stdin, the screen comes back through the ZUN_SCREEN dump, and the run ends in an exit
// code and files on disk, which the tests check.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zun {

std::string BinaryPath(const std::string& relative);  // inside the build tree
// Runs a program in dir with its standard output thrown away; its exit code.
int RunQuietly(const std::vector<std::string>& argv, const std::string& dir);

class BoardDir {
 public:
  BoardDir();   // an empty temporary directory
  ~BoardDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;
  // A starter board made by zunnewboard; then fields changed with zuncnf set.
  void MakeStarterBoard(int nodes = 1) const;
  void SetConfig(int node, const std::vector<std::string>& assignments) const;

 private:
  std::string path_;
};

class NodeRun {
 public:
  // Starts zun with the parameters in dir; env entries are added to the environment
  // (ZUN_SCREEN is set to a file in dir unless given).
  NodeRun(const BoardDir& dir, const std::vector<std::string>& params,
          const std::map<std::string, std::string>& env = {});
  ~NodeRun();
  void Keys(const std::string& bytes);
  void CloseKeys();
  // The last screen dump (25 lines), or empty before the first one.
  std::string Screen() const;
  // Row 1-25 with one character per column; glyphs outside ASCII read as '#'.
  std::string Row(int row) const;
  // Waits until the screen holds the text; false on timeout (real milliseconds).
  bool WaitForText(const std::string& text, int timeout_ms = 5000) const;
  // Waits for the process to end; the exit code, or -1 on timeout (the process is killed).
  int Wait(int timeout_ms = 5000);
  bool Running();

 private:
  pid_t pid_ = -1;

 public:
  pid_t pid() const { return pid_; }
  int keys_fd_ = -1;
  std::string screen_file_;
  int status_ = -1;
};

// A command line of a menu file in its fixed columns: key, code, level 0, text, argument.
inline std::string MenuSlot(const std::string& key, int code, const std::string& text,
                            const std::string& argument) {
  char line[128];
  std::snprintf(line, sizeof line, "%-9s%3d %5d  %-29s%s", key.c_str(), code, 0, text.c_str(), argument.c_str());
  return line;
}

}  // namespace zun
