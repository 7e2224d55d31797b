// zunmodem's state: the lines (each a modem and its UART socket), the listening
// ports of the hunt group, and the callers. One poll() loop drives it all.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lineproto/line_protocol.h"
#include "modem/caller_session.h"
#include "modem/daemon_options.h"
#include "modem/line_pacer.h"
#include "modem/modem.h"

namespace zun {

struct Caller {
  int fd = -1;
  std::string peer;  // address:port, for the log
  CallerSession session;
  int line = -1;         // the line it rings or talks on; -1 when on none
  bool closing = false;  // flushing what is left, then closing
  bool shut_down = false;   // our side of the connection is shut after flushing
  int64_t close_by_ms = -1;  // a caller that will not take the rest is cut off then
  bool broken = false;      // a write failed: the connection is gone
  bool done = false;        // to be removed
};

struct Line {
  LineOption option;
  Modem modem;
  int listen_fd = -1;
  int client_fd = -1;  // the UART side, when connected
  LineDecoder decoder;
  std::string to_client;
  uint8_t sent_status = 0;
  Caller* caller = nullptr;
  LinePacer uart_pace;    // toward the UART, at its programmed speed
  LinePacer caller_pace;  // toward the caller, at the connect speed
};

struct Listener {
  ListenOption option;
  int fd = -1;
};

struct Daemon {
  std::vector<std::unique_ptr<Line>> lines;
  std::vector<Listener> listeners;
  std::vector<std::unique_ptr<Caller>> callers;
  int stop_fd = -1;  // readable when a stop signal came
};

// Backlogs above which the other side is no longer read, so a slow end holds the
// fast one back through the sockets instead of filling memory.
constexpr size_t kBacklogBytes = 256 * 1024;

void LogLine(const std::string& text);

// daemon_setup.cpp: sockets. False with a reason when one cannot be set up.
bool OpenLineSocket(Line& line, std::string& error);
bool OpenListener(Listener& listener, std::string& error);
void CloseDaemon(Daemon& daemon);  // closes everything and removes the line sockets

// line_session.cpp: the UART side of a line.
void AcceptLineClient(Line& line, int64_t now_ms);
void ReadLineClient(Line& line, int64_t now_ms);
void DropLineClient(Line& line);
void FlushLineClient(Line& line);
// Moves what the modem produced to the UART, its status lines, and the caller.
void PumpLine(Line& line);
// Bytes for the UART or the caller not yet passed on (pacing included).
size_t UartBacklog(const Line& line);
size_t CallerBacklog(const Line& line);

// hunt_group.cpp: new callers.
void AcceptCallers(Daemon& daemon, Listener& listener, int64_t now_ms);

// caller_io.cpp: a caller's socket.
void ReadCaller(Daemon& daemon, Caller& caller, int64_t now_ms);
void FlushCaller(Caller& caller);
// Says goodbye: what is queued is sent, then the connection closes.
void StartClosing(Caller& caller, int64_t now_ms);
// The caller's connection went away or was closed here; the line hears of it.
void CallerGone(Daemon& daemon, Caller& caller, int64_t now_ms);
bool CallerWantsInput(const Daemon& daemon, const Caller& caller);
void RemoveDoneCallers(Daemon& daemon);

// daemon_loop.cpp: runs until a stop signal; returns the exit code.
int RunDaemon(Daemon& daemon);

}  // namespace zun
