// zunmodem's state: the lines (each a modem and its UART socket), the listening
// ports of the hunt group, and the callers. One poll() loop drives it all.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lineproto/line_protocol.h"
#include "modem/address_limits.h"
#include "modem/call_log.h"
#include "modem/caller_link.h"
#include "modem/charset.h"
#include "modem/daemon_options.h"
#include "modem/line_pacer.h"
#include "modem/login_failures.h"
#include "modem/modem.h"

namespace zun {

struct SshServer;  // ssh_link.cpp: the host key and libssh's listener state
struct WebServer;  // web_server.h: libwebsockets, the served files, the web calls

struct Caller {
  std::unique_ptr<CallerLink> link;
  CharsetState charset;
  CallRecord record;
  int line = -1;         // the line it rings or talks on; -1 when on none
  bool rang = false;     // it has rung a line (or heard the lines are busy)
  bool closing = false;  // flushing what is left, then closing
  int64_t close_by_ms = -1;  // a caller that will not take the rest is cut off then
  bool broken = false;      // the connection is gone
  bool done = false;        // to be removed
  bool counted = false;     // holds a place in the per-address limit
  bool refused = false;     // turned away by the limits, being told so
  HangUpCause cause = HangUpCause::CallerLeft;  // why it ends, when the modem says
  bool name_typed = false;  // its login name was typed at a name prompt already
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
  bool transfer = false;  // the node runs a transfer program: translation steps aside
  CallState traced_call = CallState::None;  // what the modem trace told last
  bool traced_online = false;
};

struct Listener {
  ListenOption option;
  int fd = -1;
  std::string name;  // "telnet 127.0.0.1:2323", for the logs
};

struct Daemon {
  std::vector<std::unique_ptr<Line>> lines;
  std::vector<Listener> listeners;
  std::vector<std::unique_ptr<Caller>> callers;
  int stop_fd = -1;  // readable when a stop signal came
  CallLog call_log;
  AddressLimits limits;
  LoginFailures login_failures;
  SshServer* ssh = nullptr;  // when an SSH listener is set up
  WebServer* web = nullptr;  // when a web listener is set up
};

// Backlogs above which the other side is no longer read, so a slow end holds the
// fast one back through the sockets instead of filling memory.
constexpr size_t kBacklogBytes = 256 * 1024;
// A connection that has not shown it speaks its protocol by then is closed.
constexpr int64_t kNegotiationMs = 30000;

void LogLine(const std::string& text);

// daemon_setup.cpp: sockets. False with a reason when one cannot be set up.
bool OpenLineSocket(Line& line, std::string& error);
bool OpenListener(Listener& listener, std::string& error);
void CloseDaemon(Daemon& daemon);  // closes everything and removes the line sockets

// line_session.cpp: the UART side of a line.
void AcceptLineClient(Line& line, int64_t now_ms);
void ReadLineClient(Daemon& daemon, Line& line, int64_t now_ms);
void DropLineClient(Line& line);
void FlushLineClient(Line& line);
// Moves what the modem produced to the UART, its status lines, and the caller.
void PumpLine(Line& line);
// Bytes for the UART or the caller not yet passed on (pacing included).
size_t UartBacklog(const Line& line);
size_t CallerBacklog(const Line& line);

// node_events.cpp: what the program on a line signals ('N' frames): the name prompt
// (a name the call brought is typed there) and a failed login (logged, counted
// against the caller's address).
void TakeNodeEvent(Daemon& daemon, Line& line, uint8_t event, int64_t now_ms);

// hunt_group.cpp: new callers.
void AcceptCallers(Daemon& daemon, Listener& listener, int64_t now_ms);
// A caller whose link is ready rings the first free line, or hears all are busy.
void RingHuntGroup(Daemon& daemon, Caller& caller, int64_t now_ms);

// web_link.cpp: the web server's new WebSockets become callers, under the same limits.
void TakeWebCalls(Daemon& daemon, int64_t now_ms);

// caller_io.cpp: a caller's connection.
void ServiceCaller(Daemon& daemon, Caller& caller, short revents, int64_t now_ms);
void SendToCaller(Caller& caller, const std::string& cp437_bytes);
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
