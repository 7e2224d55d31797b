// A telnet client for the end-to-end tests: it calls a telnet port, agrees to binary
// both ways, and relays the call's bytes to a plain local end, so a dialogue and then
// a protocol program (sz, rz) talk through it as through a terminal program.
#pragma once
#include <atomic>
#include <thread>

namespace zun {

class TelnetRelay {
 public:
  // Calls 127.0.0.1:port; local_fd() is -1 when that failed.
  explicit TelnetRelay(int port);
  ~TelnetRelay();
  TelnetRelay(const TelnetRelay&) = delete;
  TelnetRelay& operator=(const TelnetRelay&) = delete;
  // The caller's end: what is written here goes out over telnet, what the board sends
  // arrives here, IAC escapes undone.
  int local_fd() const { return local_; }

 private:
  void Run();
  int net_ = -1, local_ = -1, inner_ = -1;
  int stop_ = -1;  // eventfd: ends the relay
  std::thread thread_;
};

}  // namespace zun
