// How a caller's connection of any kind (telnet, raw TCP, SSH, ...) plugs into the
// hunt group. A link owns its socket and its protocol; zunmodem sees only caller bytes
// in and out, the call's description, and whether the connection is still there.
// The character set is not the link's business: the caller's bytes come out as the
// client sent them and go in as they are to be sent.
//
// A new kind of connection: a class derived from CallerLink, made by its listener's
// accept (see hunt_group.cpp) from an accepted descriptor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "modem/daemon_options.h"

namespace zun {

// What zunmodem knows of a call, for the call log and the character set choice.
struct CallInfo {
  std::string listener;  // the listener's name: "telnet 127.0.0.1:2323"
  std::string address;   // the caller's address
  uint16_t port = 0;     // and port
  std::string terminal;  // the terminal type the client reported; "" when none
  bool terminal_known = false;  // reported, or the client said it will not
  int columns = 0;       // window size; 0 when not reported
  int rows = 0;
  // A user name the client sent with its call (rlogin), printable ASCII: typed for the
  // caller at the board's name prompt, trusted for nothing; "" when none.
  std::string login_name;
};

class CallerLink {
 public:
  virtual ~CallerLink() = default;

  // The descriptor to poll and the events wanted now. want_data: the modem takes
  // caller data now; when it does not, the caller's bytes wait (in the network or,
  // a little of them, in the link).
  virtual int Fd() const = 0;
  virtual short PollEvents(bool want_data) const = 0;

  // The descriptor is ready (revents as poll() gave them): reads and handles what came,
  // appends caller data to data (only while want_data), and sends what is queued.
  // False when the connection is gone.
  virtual bool Service(short revents, bool want_data, std::string& data) = 0;

  // Bytes for the caller, queued; Flush sends what the connection takes now (false
  // when the connection is gone). Backlog: bytes queued and not yet sent.
  virtual void Send(const std::string& bytes) = 0;
  virtual bool Flush() = 0;
  virtual size_t Backlog() const = 0;
  // After what is queued has gone, our side of the connection closes.
  virtual void CloseAfterFlush() = 0;
  // The caller is turned away: the one line is said in the link's own way (before
  // CloseAfterFlush). By default it is sent as bytes (SSH: on the channel, once the
  // client has asked for its shell).
  virtual void Refuse(const std::string& text) { Send(text + "\r\n"); }

  // The call may ring the hunt group: the connection is set up and its client has
  // shown it is there (SSH: a session channel asked for its shell; rlogin: its hello;
  // telnet: an answer or any byte, see AwaitsPresence; raw: at once). A connection
  // that never gets so far is closed after a while.
  virtual bool Ready() const = 0;
  // The call rings only once the client has shown it is there (telnet: any byte, over
  // TLS once its handshake is done), and has not yet: a connection that never shows
  // itself holds no line, and is given the bank's short wait (--negotiation-wait) to do
  // so rather than the long one of a handshake a person may be reading.
  virtual bool AwaitsPresence() const { return false; }
  // A caller that says nothing before it has seen the board's words (raw TCP: a plain
  // nc, a BBS client) and has said nothing yet: it rings at once, and is let go when it
  // stays silent the bank's short wait after the board last spoke to it.
  virtual bool Unheard() const { return false; }
  // Caller data already received and held inside the link (not in the socket), to
  // be taken by Service once the modem wants it.
  virtual bool HasInput() const { return false; }

  // Protocol trouble worth a log line; the owner takes it after Service.
  std::string note;
  CallInfo info;
};

struct TlsServer;
// stream_link.cpp: telnet, rlogin or raw TCP on an accepted socket (non-blocking),
// through TLS when tls is given.
std::unique_ptr<CallerLink> MakeStreamLink(int fd, CallerKind kind, TlsServer* tls = nullptr);

}  // namespace zun
