// The caller's end of a transfer benchmark: a raw TCP call to zunmodem read one byte
// at a time, so nothing after the text it waits for is taken from the socket (the
// protocol program's first bytes stay there for rz), and the caller's protocol program
// run with the call as its standard input and output.
#pragma once
#include <string>
#include <vector>

namespace zun {

class RawCaller {
 public:
  RawCaller() = default;
  ~RawCaller();
  RawCaller(const RawCaller&) = delete;
  RawCaller& operator=(const RawCaller&) = delete;

  // Calls the port until a line rings: a call refused as busy (no line's DTR is up
  // yet) is tried again for up to timeout_ms.
  bool Dial(int port, int timeout_ms = 5000);
  void HangUp();
  int fd() const { return fd_; }
  void Send(const std::string& bytes);
  // Reads until the text has arrived after the last text waited for.
  bool Expect(const std::string& text, int timeout_ms = 10000);
  // The position of the text after the last one waited for, reading for at most
  // timeout_ms; npos when it has not come.
  size_t Find(const std::string& text, int timeout_ms);
  void SkipTo(size_t position) { cursor_ = position; }
  const std::string& received() const { return received_; }

 private:
  bool ReadByte(int timeout_ms);
  int fd_ = -1;
  std::string received_;
  size_t cursor_ = 0;
};

struct ProgramRun {
  int exit_code = -1;  // -1: it did not end in time (and was killed)
  double seconds = 0;  // from the start to its end, wall time
};

// Runs argv in directory with fd as stdin and stdout and stderr to directory/log_name.
ProgramRun RunOnCall(int fd, const std::string& directory, const std::vector<std::string>& argv,
                     const std::string& log_name, int timeout_ms);

}  // namespace zun
