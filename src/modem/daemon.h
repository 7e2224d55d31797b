// zunmodem's state: the lines (each a modem and its UART socket), the listening
// ports of the hunt group, and the callers. One loop (daemon_loop.cpp) drives it all.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lineproto/line_protocol.h"
#include "modem/address_limits.h"
#include "modem/call_log.h"
#include "modem/caller_link.h"
#include "modem/charset.h"
#include "modem/daemon_options.h"
#include "modem/line_pacer.h"
#include "modem/login_failures.h"
#include "modem/proxy_header.h"
#include "modem/modem.h"

namespace zun {

struct SshServer;  // ssh_link.cpp: the host key and libssh's listener state
struct WebServer;  // web_server.h: libwebsockets, the served files, the web calls
struct TlsServer;  // tls_stream.h: the TLS listeners' certificate
struct DaemonOptions;  // daemon_options.h

// Where a caller is in its call; a caller only moves down this list.
enum class CallerStage {
  kWaiting,  // admitted; its link is not ready to ring a line yet (SSH: no shell yet)
  kOnLine,   // ringing or talking on its line
  kClosing,  // saying its last words (why it was refused, busy, the modem's hang-up)
  kLost,     // the connection broke while being written; the call ends at the next look
  kEnded,    // logged and released: the slot is free
};

struct Caller {
  std::unique_ptr<CallerLink> link;
  CharsetState charset;
  CallRecord record;
  CallerStage stage = CallerStage::kWaiting;
  int slot = -1;             // its place in Daemon::callers
  int line = -1;             // the line it rings or talks on, while OnLine
  int64_t close_by_ms = -1;  // while Closing: a caller that will not take the rest is cut off then
  std::string key;           // its address as the limits count it (AddressKey)
  AddressLimits* limits = nullptr;  // the limits it is counted in: its listener's or the bank's
  bool admitted = false;     // set when it came in: it holds a place in its address's limit
  bool address_given_back = false;  // that place (or its pending refusal) is given back
  HangUpCause cause = HangUpCause::kCallerLeft;  // why it ends
  bool name_typed = false;  // its login name was typed at a name prompt already
  // Since when it owes a sign that it is there (telnet: its connection, over TLS the
  // end of its handshake), while it does (CallerLink::AwaitsPresence); -1 otherwise.
  int64_t presence_from_ms = -1;
  int64_t board_said_ms = -1;  // when the board's words last went to it
};

struct Line {
  LineOption option;
  Modem modem;
  int listen_fd = -1;
  int client_fd = -1;  // the UART side, when connected
  LineDecoder decoder;
  std::string to_client;
  uint8_t sent_status = 0;
  int caller = -1;        // the slot in Daemon::callers of the caller on the line, or -1
  LinePacer uart_pace;    // toward the UART, at its programmed speed
  double uart_chars_per_second = 0;  // the UART's programmed speed ('L' frames)
  LinePacer caller_pace;  // toward the caller, at the connect speed
  bool transfer = false;  // the node runs a transfer program: translation and input pacing step aside
  // A call rang out here unanswered: new calls go to other lines until the node shows
  // life (anything from its UART, or a new UART).
  bool unanswered = false;
  CallState traced_call = CallState::kNone;  // what the modem trace told last
  bool traced_online = false;
};

struct Listener {
  ListenOption option;
  int fd = -1;
  std::string name;  // "telnet 127.0.0.1:2323", for the logs
  // Connections it holds now, in all and by address key; counted from the accept to
  // the close, before any handshake.
  int open = 0;
  std::unordered_map<std::string, int> open_by_key;
  int64_t full_logged_ms = -1;  // when it last logged a connection turned away unanswered
  // Its own call limits, when the sysop gave it some (:per-address, :rate).
  std::shared_ptr<AddressLimits> limits;
};

// The door before admission: what each listener may hold, and the descriptor limit.
struct Door {
  int connections = 1024;             // per listener in all; 0: no cap
  int connections_per_address = 16;   // per listener from one address; 0: no cap
  int reserve_fd = -1;                // kept open to be given up at the descriptor limit
  int64_t paused_until_ms = -1;       // at the limit: listeners not watched until then
  int64_t limit_logged_ms = -1;       // the limit is logged at most once a minute
  struct Held {
    int listener;
    std::string key;
  };
  std::unordered_map<int, Held> held;  // an open connection's descriptor: whose it is
};

// A connection from a trusted proxy on a :proxy listener, its PROXY header being read
// before it is admitted under the address the header names.
struct ProxyWait {
  int fd = -1;
  size_t listener = 0;   // index into listeners
  int64_t since_ms = 0;  // a proxy that says nothing is let go after kNegotiationMs
  std::string peer;      // the proxy's own address and port, for the log
  uint16_t peer_port = 0;
  std::string got;       // the header so far
};

struct Daemon {
  std::vector<std::unique_ptr<Line>> lines;
  std::vector<Listener> listeners;
  // Callers by slot; a slot is empty (null) once its call has ended, and used again.
  std::vector<std::unique_ptr<Caller>> callers;
  std::vector<int> free_slots;
  std::vector<int> ended_slots;  // calls ended since the last RemoveEndedCallers
  std::vector<int> added_slots;  // callers added since the loop last looked (it watches them then)
  int stop_fd = -1;  // readable when a stop signal came
  int reopen_fd = -1;  // readable when SIGHUP came: the logs were rotated, the TLS certificate renewed
  std::string board_name_file;  // read again on SIGHUP for the web page's heading
  CallLog call_log;
  AddressLimits limits;
  Door door;
  LoginFailures login_failures;
  std::vector<TrustedProxy> trusted_proxies;
  std::vector<ProxyWait> proxy_waits;
  SshServer* ssh = nullptr;  // when an SSH listener is set up
  WebServer* web = nullptr;  // when a web listener is set up
  TlsServer* tls = nullptr;  // when a TLS listener is set up
  // --negotiation-wait: a telnet caller shows itself by then, a raw caller says
  // something by then after the board last spoke to it.
  int64_t presence_wait_ms = 10000;
};

// Backlogs above which the other side is no longer read, so a slow end holds the
// fast one back through the sockets instead of filling memory.
constexpr size_t kBacklogBytes = 256 * 1024;
// A connection that has not shown it speaks its protocol by then is closed (a telnet
// one by Daemon::presence_wait_ms).
constexpr int64_t kNegotiationMs = 30000;
// How long a caller's bytes wait for its terminal type (which chooses the character
// set) before the call goes on without one.
constexpr int64_t kTerminalWaitMs = 2000;

// daemon_reopen.cpp: after SIGHUP, the call log opened again (logrotate moved it
// away) and the web page's heading read again from the board name file. Calls go on.
void ReopenDaemonFiles(Daemon& d);
// The board's name, the first line of the file; false with a reason.
bool ReadBoardNameFile(const std::string& path, std::string& name, std::string& error);

// daemon_setup.cpp: the bank's per-address limits from its options, and a listener's
// own where it has them (its callers counted apart, IPv6 by the same prefix).
void SetAddressLimits(Daemon& daemon, const DaemonOptions& options);
// daemon_setup.cpp: sockets. False with a reason when one cannot be set up.
bool OpenLineSocket(Line& line, std::string& error);
bool OpenListener(Listener& listener, std::string& error);
// A listening TCP socket at address:port (port 0: a free one, written back), at its
// printed form; -1 with a reason naming label otherwise.
int ListenTcp(const std::string& address, uint16_t& port, const std::string& label, std::string& at,
              std::string& error);
void CloseDaemon(Daemon& daemon);  // ends every call and closes everything, line sockets removed

// line_session.cpp: the UART side of a line.
void AcceptLineClient(Line& line, int64_t now_ms);
void ReadLineClient(Daemon& daemon, Line& line, int64_t now_ms);
void DropLineClient(Line& line);
void FlushLineClient(Line& line);
// Moves what the modem produced to the UART, its status lines, and the caller.
void PumpLine(Daemon& daemon, Line& line);
// Bytes for the UART or the caller not yet passed on (pacing included).
size_t UartBacklog(const Line& line);
size_t CallerBacklog(const Daemon& daemon, const Line& line);
// The caller on the line, or null.
Caller* LineCaller(const Daemon& daemon, const Line& line);
// The backlog toward that side is at its limit (kBacklogBytes, or a moment of a paced
// line): the other side is not read meanwhile.
bool UartBackedUp(const Line& line);
bool CallerBackedUp(const Daemon& daemon, const Line& line);

// node_events.cpp: what the program on a line signals ('N' frames): the name prompt
// (a name the call brought is typed there) and a failed login (logged, counted
// against the caller's address).
void TakeNodeEvent(Daemon& daemon, Line& line, uint8_t event, int64_t now_ms);

// admission.cpp: the one way in for every listener's callers.
// The far end of a connected socket ("?" and 0 when unknown); an IPv4-mapped IPv6
// address is given as the IPv4 address it is.
void SocketPeer(int fd, std::string& address, uint16_t& port);
void AcceptCallers(Daemon& daemon, Listener& listener, int64_t now_ms);
// A proxied connection's header bytes came, or its time is up (ReadProxyHeader with
// revents 0 checks the time): once the header is whole the caller is admitted (web:
// adopted) under the address it names; a broken header or a silent proxy is let go.
void ReadProxyHeader(Daemon& daemon, size_t index, int64_t now_ms);
// Waits whose connection is finished are dropped; the earliest deadline of the rest.
int64_t SweepProxyWaits(Daemon& daemon, int64_t now_ms);
// The descriptor of a connection the door let in has been closed.
void ConnectionClosed(Daemon& daemon, int fd);
// Opens the reserve descriptor (at start, and again after the limit was met).
void KeepDescriptorReserve(Door& door);
// A new connection with its link made (link->info names the listener and the caller's
// address): checked against the limits, logged, and told why when refused; an admitted
// caller rings the hunt group as soon as its link is ready. charset: the listener's.
void AdmitCaller(Daemon& daemon, std::unique_ptr<CallerLink> link, Charset charset, int64_t now_ms);

// hunt_group.cpp: a caller whose link is ready rings the first free line, or hears all
// are busy.
void RingHuntGroup(Daemon& daemon, Caller& caller, int64_t now_ms);

// web_link.cpp: the web server's new WebSockets become callers through AdmitCaller.
void TakeWebCalls(Daemon& daemon, int64_t now_ms);

// caller_io.cpp: a caller's connection.
void ServiceCaller(Daemon& daemon, Caller& caller, short revents, int64_t now_ms);
void SendToCaller(Caller& caller, const std::string& bytes);
void FlushCaller(Caller& caller);
// Says goodbye: what is queued is sent, then the connection closes. A caller on a line
// leaves it (the modem hung up, or never had it).
void StartClosing(Daemon& daemon, Caller& caller, HangUpCause cause, int64_t now_ms);
// The one end of every call: the line hears the caller is gone, the end is logged, the
// address's place is given back and the connection closed. The cause is caller.cause.
void EndCall(Daemon& daemon, Caller& caller, int64_t now_ms);
// Timers of one caller (its linger, negotiation and terminal-type waits, a broken
// connection); returns its next deadline or -1.
int64_t CallerHousekeeping(Daemon& daemon, Caller& caller, int64_t now_ms);
bool CallerWantsInput(const Daemon& daemon, const Caller& caller);
// Puts a new caller in a free slot.
Caller& AddCaller(Daemon& daemon, std::unique_ptr<Caller> caller);
// Frees the slots of ended calls.
void RemoveEndedCallers(Daemon& daemon);

// daemon_setup.cpp: SIGHUP: the TLS certificate and key are read again (a renewed
// certificate), for telnets and webs alike.
void ReloadCertificates(Daemon& daemon);

// daemon_loop.cpp: runs until a stop signal; returns the exit code.
int RunDaemon(Daemon& daemon);

}  // namespace zun
