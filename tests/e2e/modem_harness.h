// A zunmodem with one line for a node under test, and a raw TCP caller.
#pragma once
#include <string>

namespace zun {

// A free TCP port on 127.0.0.1 (bound once and released).
int FreePort();

class ModemBank {
 public:
  // Starts zunmodem with one line at dir/line1.sock reporting speed, and a raw port
  // (its character set "cp437" or "utf8").
  ModemBank(const std::string& dir, int speed = 19200, const std::string& charset = "cp437");
  ~ModemBank();
  const std::string& socket() const { return socket_; }
  int port() const { return port_; }
  std::string Com1() const { return "line:" + socket_; }

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string socket_;
};

class TcpCaller {
 public:
  explicit TcpCaller(int port);
  ~TcpCaller();
  bool connected() const { return fd_ >= 0; }
  void Send(const std::string& bytes);
  // Reads until the text has arrived (true) or the time is up; everything read is kept.
  bool WaitFor(const std::string& text, int timeout_ms = 5000);
  // True when the far end closed the connection within the time.
  bool WaitClosed(int timeout_ms = 5000);
  const std::string& received() const { return received_; }

 private:
  int fd_ = -1;
  std::string received_;
};

}  // namespace zun
