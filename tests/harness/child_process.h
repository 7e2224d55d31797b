// A program of the tests or the benchmarks run as a child process that is always
// reaped: the destructor kills what is still running (its whole group when it has one
// of its own) and waits for it, whatever way the test left.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace zun {

struct ChildOptions {
  std::string dir;               // its current directory; "" keeps ours
  std::vector<std::string> env;  // NAME=value entries added to our environment
  std::string out;               // file for its standard output (made afresh); "" keeps ours
  std::string err;               // the same for standard error; the same name as out shares it
  int out_fd = -1;               // a descriptor for both instead (a pipe the test reads)
  int call_fd = -1;              // a descriptor for its standard input and output (a call)
  bool keys = false;             // its standard input is a pipe that Keys writes
  bool own_group = false;        // a process group of its own, killed whole at the end

  // Set one at a time: ChildOptions().InDir(d).OutputTo(log).WithKeys().
  ChildOptions& InDir(const std::string& path) { return dir = path, *this; }
  ChildOptions& AddEnv(const std::string& entry) { return env.push_back(entry), *this; }
  ChildOptions& StdoutTo(const std::string& path) { return out = path, *this; }
  ChildOptions& StderrTo(const std::string& path) { return err = path, *this; }
  ChildOptions& OutputTo(const std::string& path) { return out = err = path, *this; }
  ChildOptions& OutputToFd(int fd) { return out_fd = fd, *this; }
  ChildOptions& OnCall(int fd) { return call_fd = fd, *this; }
  ChildOptions& WithKeys() { return keys = true, *this; }
  ChildOptions& OwnGroup() { return own_group = true, *this; }
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (a path, or a name looked up in PATH) with the arguments; false when
  // it could not be forked.
  bool Start(const std::vector<std::string>& argv, const ChildOptions& options = {});
  pid_t pid() const { return pid_; }
  bool Running();
  // Waits for its end: the exit code (128 + the signal that ended it), or -1 when it
  // has not ended within the time (it keeps running).
  int Wait(int timeout_ms);
  // It ended by a signal (Wait gave 128 + the signal).
  bool signaled() const { return signaled_; }
  // Sends the signal and waits; still running after timeout_ms, it is killed: the exit
  // code as Wait gives it, or -1 when it had to be killed.
  int Stop(int signal, int timeout_ms);
  void Kill();  // SIGKILL (to its group when it has one) and reaped

  // Writes to its standard input (options.keys); closing it is the end of its input.
  void Keys(const std::string& bytes);
  void CloseKeys();

 private:
  bool Reap(bool block);
  pid_t pid_ = -1;
  int pidfd_ = -1;  // readable when it ends: Wait wakes at once, no polling
  pid_t group_ = -1;
  bool ended_ = false;
  bool signaled_ = false;
  int exit_code_ = -1;
  int keys_fd_ = -1;
};

struct ProcessResult {
  int exit_code = -1;  // -1: it did not end in time (and was killed)
  std::string output;  // stderr and stdout together
};
// Runs a program to its end (at most timeout_ms), with extra NAME=value environment
// entries, and keeps what it printed.
ProcessResult RunProgram(const std::vector<std::string>& argv, int timeout_ms = 5000,
                         const std::vector<std::string>& env = {});
// Runs a program in dir with its standard output thrown away; its exit code (-1 when a
// signal ended it).
int RunQuietly(const std::vector<std::string>& argv, const std::string& dir);

}  // namespace zun
