// Runs the real zunmodem as a child process in a temporary directory, and talks to it
// as a UART (LineClient) and as callers (TcpCaller).
#pragma once
#include <string>
#include <vector>

#include "caller/tcp_caller.h"
#include "lineproto/line_client.h"

namespace zun {

std::string TempDir();
void RemoveTree(const std::string& dir);
std::string ZunBinary(const std::string& name);  // a program of this build

struct ProcessResult {
  int exit_code = -1;
  std::string output;  // stderr and stdout together
};
// Runs a program to its end (at most timeout_ms), with extra environment entries.
ProcessResult RunProgram(const std::vector<std::string>& argv, int timeout_ms = 5000,
                         const std::vector<std::string>& env = {});

struct ModemDaemon {
  std::string dir;
  int pid = -1;
  std::string log_path;
  std::string calls_path;  // the call log
  int telnet_port = 0, raw_port = 0, ssh_port = 0, web_port = 0, telnets_port = 0, webs_port = 0;
  std::string Calls() const;  // the call log so far
  std::vector<std::string> env;  // extra NAME=value entries for the daemon

  // Starts zunmodem in dir with args (line paths relative to dir are made absolute by
  // the caller with Path()); waits until it listens. clock_rate speeds rings and guards.
  bool Start(const std::vector<std::string>& args, double clock_rate = 1);
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string Log() const;
  // Waits until the log holds the text (the daemon has seen what the text reports).
  bool WaitForLog(const std::string& text, int timeout_ms = 3000) const;
  // Sends SIGTERM and returns the exit code.
  int Stop();
  ~ModemDaemon();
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
