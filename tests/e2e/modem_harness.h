// A zunmodem with one line for a node under test; callers are TcpCallers.
#pragma once
#include <string>
#include <vector>

#include "caller/tcp_caller.h"

namespace zun {

// A free TCP port on 127.0.0.1 (bound once and released).
int FreePort();

class ModemBank {
 public:
  // Starts zunmodem with one line at dir/line1.sock reporting speed, a raw port (its
  // character set "cp437" or "utf8") and a telnet port in cp437.
  ModemBank(const std::string& dir, int speed = 19200, const std::string& charset = "cp437",
            const std::vector<std::string>& extra = {});
  ~ModemBank();
  const std::string& socket() const { return socket_; }
  int port() const { return port_; }
  int telnet_port() const { return telnet_port_; }
  std::string Com1() const { return "line:" + socket_; }

 private:
  int pid_ = -1;
  int port_ = 0;
  int telnet_port_ = 0;
  std::string socket_;
};

}  // namespace zun
