// A program on a caller's line, as a DOS door takes the UART over: the node's
// COMMAND.COM runs its programs this way over its serial driver, zunline over a line
// socket. One spawn (fork and exec, a failed exec reported through a pipe), one bridge
// loop (bytes 8-bit clean both ways, taken from the line only as the program reads
// them), one hang-up sequence: when the carrier drops the program's process group gets
// SIGHUP, then SIGTERM and SIGKILL after grace periods, so it never outlives its
// caller. Programs on the host terminal are started and awaited here too.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zun {

// The line a program is bridged to.
struct ChildLine {
  // Caller bytes that arrived, at most max of them, appended to data without waiting.
  // False when the line itself is gone.
  std::function<bool(std::string& data, size_t max)> receive;
  // Offers bytes for the caller: how many the line took now (the rest is offered again
  // after the line woke the bridge), or -1 when the line is gone.
  std::function<long(const char* bytes, size_t count)> send;
  // The caller is still there (empty: as long as the line is).
  std::function<bool()> carrier;
  // Called once the program has ended, while the carrier holds: waits until what was
  // sent has left, as a DOS door's last bytes have left the UART when it exits.
  std::function<void()> drain_output;
  // The local screen's copies of the program's output and of its stderr (empty:
  // none).
  std::function<void(const std::string& bytes)> show;
  std::function<void(const std::string& bytes)> show_errors;
  // Called with true while the bridge wants the line to hold the caller's bytes for it
  // (receive takes them past the line's own queue), with false when the line's own
  // handling is wanted again, and always so at the end (may be empty).
  std::function<void(bool hold)> hold_received;
  // Caller bytes that receive gave and the program never read (typed ahead of a door
  // that ended): back to the line, before anything received after them (empty: they
  // fall).
  std::function<void(const std::string& bytes)> give_back;
  // Readable when receive has something; -1: the line wakes IdleWait (the node's UART).
  int wait_fd = -1;
};

// Where the program's standard descriptors go.
enum class ChildStdio {
  kHostTerminal,    // the node's 0-2, with the terminal's foreground when it has one
  kLine,            // stdin and stdout a socket pair; stderr a pipe (show_errors)
  kLineKeepStderr,  // stdin and stdout a socket pair; stderr stays ours
};

struct ChildProcess {
  int pid = -1;
  int io_fd = -1;    // on a line: our end of the child's stdin and stdout
  int err_fd = -1;   // with kLine: the read end of the child's stderr
  int exit_fd = -1;  // readable once the child ended (-1: waitpid is polled)
  // On a line: a second handle on the child's end of its socket, from which what it
  // never read is taken back once it has ended.
  int unread_fd = -1;
  bool foreground = false;  // on the host terminal, holding its foreground
};

// Starts argv[0] (a path, or a name looked up on PATH) in a process group of its own,
// with none of our descriptors above 2. False with the errno of the failure (the
// exec's own when the program could not be run) when it cannot be started.
bool StartChild(const std::vector<std::string>& argv, ChildStdio stdio, ChildProcess& child,
                int* error);

// Waits for a child on the host terminal and takes the terminal back; its exit code.
int WaitForChild(ChildProcess& child);

// Grace periods after a carrier drop, in emulated milliseconds (ZUN_CLOCK_RATE).
struct HangupGrace {
  int64_t hup_to_term_ms = 2000;
  int64_t term_to_kill_ms = 3000;
};

// Bridges a child started on a line to the line until it ends; its exit code. The
// child's last output, already written, still goes out.
int BridgeChild(ChildProcess& child, const ChildLine& line, const HangupGrace& grace = {});

// The escalation after a carrier drop, as a small state machine.
struct HangupSteps {
  int sent = 0;          // 0 none yet, 1 SIGHUP, 2 SIGTERM, 3 SIGKILL
  int64_t next_ms = -1;  // when the next signal is due
};
void StartHangup(HangupSteps& steps, int64_t now_ms);
// The signal due now (0 if none), advancing the steps.
int HangupSignalDue(HangupSteps& steps, const HangupGrace& grace, int64_t now_ms);

// 128 + n for a child ended by signal n.
int ExitCodeOfStatus(int status);

}  // namespace zun
