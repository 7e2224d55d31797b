// Runs the real useredit binary in a temporary directory, input through a pipe, and
// gives back what it wrote and its exit code.
#pragma once
#include <stdlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/board_dir.h"
#include "harness/sample_callers.h"

namespace zun {

struct EditorRun {
  std::string output;
  int exit_code = -1;
};

class EditorDir : public BoardDir {
 public:
  EditorDir() : BoardDir("zun_useredit") {}

  void WriteUsers(const std::vector<UserRecord>& users, const std::string& name = "ZUN.USR") const {
    Write(name, Pack(users));
  }
  static std::string Pack(const std::vector<UserRecord>& users) {
    std::string bytes;
    for (const UserRecord& u : users) bytes += PackedUser(u);
    return bytes;
  }

  // The whole input at once: the scripts are small and fit in the pipe.
  EditorRun Run(const std::string& input) const;
};

// An editor run driven step by step: send a line, wait for what it writes.
class EditorProcess {
 public:
  explicit EditorProcess(const std::string& dir) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]); close(in[1]); close(out[0]); close(out[1]);
      unsetenv("ZUN_DRIVE_C");
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(ZUN_BIN_DIR "/src/useredit/useredit", "useredit", (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_editor_ = in[1];
    from_editor_ = out[0];
  }
  ~EditorProcess() { Finish(); }

  void Send(const std::string& text) {
    // An editor that ended at once (a missing file) has closed its input: the write
    // fails instead of killing the test with SIGPIPE.
    static const bool no_sigpipe = (signal(SIGPIPE, SIG_IGN), true);
    (void)no_sigpipe;
    if (to_editor_ >= 0 && write(to_editor_, text.data(), text.size()) != ssize_t(text.size()))
      output_ += "(short write)";
  }
  // Reads until the output so far ends with marker; false after timeout_ms.
  bool ReadUntil(const std::string& marker, int timeout_ms = 5000) {
    while (!output_.ends_with(marker)) {
      pollfd p{from_editor_, POLLIN, 0};
      if (poll(&p, 1, timeout_ms) <= 0 || !ReadSome()) return false;
    }
    return true;
  }
  // Ends the input, reads the rest and waits for the exit code.
  EditorRun Finish() {
    if (to_editor_ >= 0) close(to_editor_);
    to_editor_ = -1;
    if (from_editor_ >= 0) {
      while (ReadSome()) {
      }
      close(from_editor_);
      from_editor_ = -1;
    }
    if (child_ > 0) {
      int status = 0;
      waitpid(child_, &status, 0);
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      child_ = -1;
    }
    return EditorRun{output_, exit_code_};
  }

 private:
  bool ReadSome() {
    char buf[4096];
    ssize_t n = read(from_editor_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, size_t(n));
    return true;
  }
  pid_t child_ = -1;
  int to_editor_ = -1, from_editor_ = -1;
  std::string output_;
  int exit_code_ = -1;
};

inline EditorRun EditorDir::Run(const std::string& input) const {
  EditorProcess editor(path());
  editor.Send(input);
  return editor.Finish();
}

// The record numbers in the order their headers were shown.
inline std::vector<long> ShownRecords(const std::string& output) {
  std::vector<long> shown;
  const std::string mark = "----------- #";
  for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
    shown.push_back(std::stol(output.substr(at + mark.size())));
  return shown;
}

inline size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace zun
