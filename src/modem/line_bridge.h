// Running a program with its stdin and stdout on a caller's line, as a DOS door takes
// the UART over: bytes pass 8-bit clean both ways, and when the carrier drops the
// program gets SIGHUP, then SIGTERM and SIGKILL after short grace periods, so it never
// outlives its caller. zunline uses it over a line socket; the node can use it over
// its own UART by filling in a BridgeLine.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zun {

// A line the bridge can talk through.
struct BridgeLine {
  int wait_fd = -1;  // readable when receive has something; -1: receive is polled
  int poll_ms = 20;  // how often receive is polled when wait_fd is -1
  // Takes what arrived without waiting: appends caller bytes to data and reports the
  // carrier. False when the line itself is gone.
  std::function<bool(std::string& data, bool& carrier)> receive;
  // Sends bytes to the caller; false when the line is gone.
  std::function<bool(const char* bytes, size_t count)> send;
};

// Grace periods after a carrier drop, in emulated milliseconds (ZUN_CLOCK_RATE).
struct HangupGrace {
  int64_t hup_to_term_ms = 2000;
  int64_t term_to_kill_ms = 3000;
};

struct AttachedChild {
  int pid = -1;
  int fd = -1;      // our end of the child's stdin/stdout
  int exit_fd = -1;  // readable when the child ended (-1: waitpid is polled)
};

// Starts argv[0] (looked up on PATH) with stdin and stdout on a socket pair, in a
// process group of its own so signals reach what it starts. False with a reason
// (and exit_code 127 not found, 126 not runnable) when it cannot be run.
bool StartAttached(const std::vector<std::string>& argv, AttachedChild& child,
                   std::string& error, int& exit_code);

// Sends a signal to the child's process group.
void SignalAttached(const AttachedChild& child, int sig);

// Pumps bytes between line and child until the child ends; returns its exit code
// (128 + signal when a signal ended it). The child's last output is still sent.
int RunBridge(BridgeLine& line, AttachedChild& child, const HangupGrace& grace);

// The escalation after a carrier drop, as a small state machine (tested alone).
struct HangupSteps {
  int sent = 0;          // 0 none yet, 1 SIGHUP, 2 SIGTERM, 3 SIGKILL
  int64_t next_ms = -1;  // when the next signal is due
};
void StartHangup(HangupSteps& steps, int64_t now_ms);
// The signal due now (0 if none), advancing the steps.
int HangupSignalDue(HangupSteps& steps, const HangupGrace& grace, int64_t now_ms);

}  // namespace zun
