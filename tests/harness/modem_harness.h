// The real zunmodem as a child process: its log tells the ports it took; the tests talk
// to it as a UART (UartPeer, on LineClient) and as callers (TcpCaller). A one-line bank
// for a node under test (ModemBank) and a hunt group of lines (ModemLines) are the same
// daemon started with their arguments.
#pragma once
#include <string>
#include <vector>

#include "caller/tcp_caller.h"
#include "harness/child_process.h"
#include "harness/programs.h"
#include "harness/temp_dir.h"
#include "lineproto/line_client.h"

namespace zun {

inline std::string ZunBinary(const std::string& name) { return BinaryPath("src/modem/" + name); }

struct ModemDaemon {
  std::string dir;
  bool remove_dir = true;  // dir goes with the daemon (false: it is the test's board)
  std::string log_path;
  std::string calls_path;  // the call log
  int telnet_port = 0, raw_port = 0, ssh_port = 0, web_port = 0, telnets_port = 0, webs_port = 0;
  std::vector<std::string> env;  // extra NAME=value entries for the daemon
  int pid = -1;  // while it runs
  ChildProcess process;

  ModemDaemon() = default;
  ModemDaemon(const ModemDaemon&) = delete;
  ModemDaemon& operator=(const ModemDaemon&) = delete;
  ~ModemDaemon();

  // Starts zunmodem in dir (a new temporary one when empty) with args (line paths
  // relative to dir are made absolute by the caller with Path()); waits until it
  // listens. clock_rate speeds rings and guards (0: the rate in our own environment,
  // if any). Without --log the call log is
  // dir/calls.log; the per-address limits are off unless args set them.
  bool Start(const std::vector<std::string>& args, double clock_rate = 1);
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string Log() const;
  std::string Calls() const;  // the call log so far
  // Waits until the log holds the text (the daemon has seen what the text reports).
  bool WaitForLog(const std::string& text, int timeout_ms = 3000) const;
  // The same for the call log.
  bool WaitForCalls(const std::string& text, int timeout_ms = 3000) const;
  // Sends SIGTERM and returns the exit code (-1 when it had to be killed).
  int Stop();
};

// A zunmodem with one line at dir/line1.sock reporting speed, a raw port (its character
// set "cp437" or "utf8") and a telnet port in cp437, for a node under test in dir.
class ModemBank {
 public:
  ModemBank(const std::string& dir, int speed = 19200, const std::string& charset = "cp437",
            const std::vector<std::string>& extra = {});
  const std::string& socket() const { return socket_; }
  int port() const { return daemon_.raw_port; }
  int telnet_port() const { return daemon_.telnet_port; }
  std::string Com1() const { return "line:" + socket_; }

 private:
  ModemDaemon daemon_;
  std::string socket_;
};

// zunmodem with lines dir/line1.sock .. dir/line<n>.sock and one raw port and one telnet
// port (cp437) over them all (a hunt group: each call rings the first free line).
class ModemLines {
 public:
  ModemLines(const std::string& dir, int lines, int speed = 19200);
  std::string Com(int line) const { return "line:" + sockets_.at(size_t(line - 1)); }
  int port() const { return daemon_.raw_port; }
  int telnet_port() const { return daemon_.telnet_port; }

 private:
  ModemDaemon daemon_;
  std::vector<std::string> sockets_;
};

// A UART end with helpers that wait for what the modem says.
struct UartPeer {
  LineClient client;
  std::string received;  // data bytes from the modem so far
  uint8_t status = 0;    // last 'S'
  bool closed = false;

  bool Connect(const std::string& path, uint8_t mcr = kMcrDtrMask | kMcrRtsMask,
               uint32_t speed = 115200);
  void Send(const std::string& bytes) { LineSendData(client, bytes.data(), bytes.size()); }
  void Control(uint8_t mcr) { LineSendControl(client, mcr); }
  // Reads until text appears in received (consumed through it) or time runs out.
  bool WaitFor(const std::string& text, int timeout_ms = 3000);
  // Reads until the modem closed this connection (a newer client took the line).
  bool WaitClosed(int timeout_ms = 3000);
  // Reads until the status has (or lacks) the bits.
  bool WaitStatus(uint8_t mask, bool on, int timeout_ms = 3000);
  // Reads whatever comes within ms.
  void Drain(int ms);
  // Sends a command and waits for its result text.
  bool Command(const std::string& line, const std::string& result = "OK");
};

}  // namespace zun
