#include "line_answer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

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

}  // namespace zun
