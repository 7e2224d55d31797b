#include "line_answer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace zun {
namespace {

// Reads standard input until a whole line holding the word has come.
bool WaitForResult(const std::string& word) {
  std::string line;
  for (char c; read(0, &c, 1) == 1;) {
    if (c == '\n') {
      if (line.find(word) != std::string::npos) return true;
      line.clear();
    } else {
      line += c;
    }
  }
  return false;
}

bool Say(const std::string& text) { return write(1, text.data(), text.size()) == ssize_t(text.size()); }

}  // namespace

int AnswerThenRun(char** argv) {
  if (!argv[0]) return 2;
  if (!WaitForResult("RING") || !Say("ATA\r") || !WaitForResult("CONNECT") || !Say(kAnsweredMarker)) {
    std::fprintf(stderr, "answering: the modem did not ring and connect\n");
    return 3;
  }
  execvp(argv[0], argv);
  std::fprintf(stderr, "answering: cannot run %s: %s\n", argv[0], std::strerror(errno));
  return 127;
}

LineProgram::LineProgram(const std::vector<std::string>& argv, const std::string& log) {
  pid_ = fork();
  if (pid_ != 0) return;
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) dup2(fd, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

LineProgram::~LineProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (Wait(3000) < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int LineProgram::Wait(int timeout_ms) {
  for (int waited = 0; pid_ > 0 && waited <= timeout_ms; waited += 5) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

}  // namespace zun
