// The caller's side of a TCP connection, telnet or raw: turns network bytes into the
// bytes the modem hears, and the modem's bytes into network bytes. No sockets here.
#pragma once
#include <string>

#include "modem/daemon_options.h"

struct telnet_t;

namespace zun {

struct TelnetState {
  telnet_t* telnet = nullptr;
  bool remote_binary = false;  // the caller sends in binary mode
  bool local_binary = false;   // we send in binary mode
  bool after_cr = false;       // the caller's last data byte was a CR (outside binary)
  bool cr_out = false;         // our last byte sent was a CR (outside binary)
};

// RLogin (RFC 1282): the client's four-field hello, then raw bytes with the client's
// window-size messages taken out.
struct RloginState {
  int fields = 0;         // of the hello read: the leading NUL, client user, server user, terminal
  std::string field;      // the field being read
  bool done = false;      // the hello is complete and answered
  std::string held;       // the start of what may be a window-size message
};

struct CallerSession {
  CallerKind kind = CallerKind::kRaw;
  TelnetState telnet;
  RloginState rlogin;
  std::string to_network;  // bytes to write to the socket
  std::string to_modem;    // caller data decoded, for the modem
  std::string note;        // protocol trouble worth a log line, taken by the owner
  // What the client said of itself (telnet TTYPE and NAWS).
  std::string terminal;         // "" when none reported
  bool terminal_known = false;  // reported, or refused
  int columns = 0, rows = 0;    // 0 until reported
  bool heard = false;           // the client has sent something
  std::string login_name;       // the user name an rlogin client sent, cleaned
  std::string urgent;           // bytes to send as TCP urgent data (rlogin's control byte)
  bool failed = false;          // the client broke its protocol: the connection ends
};

// Starts the session; a telnet server speaks first (its negotiation lands in
// to_network). The session must not move in memory while it lives.
void StartCallerSession(CallerSession& session, CallerKind kind);
void EndCallerSession(CallerSession& session);
// Bytes read from the socket.
void CallerFromNetwork(CallerSession& session, const char* bytes, size_t count);
// Bytes from the modem for the caller.
void CallerToNetwork(CallerSession& session, const std::string& bytes);

// telnet_session.cpp
void StartTelnet(CallerSession& session);
void EndTelnet(CallerSession& session);
void TelnetFromNetwork(CallerSession& session, const char* bytes, size_t count);
void TelnetToNetwork(CallerSession& session, const std::string& bytes);
// A terminal type, user name or protocol message as a client sent it: printable ASCII
// only (spaces too when keep_spaces), cut to limit, so nothing a client sends reaches
// a log or a prompt as control bytes.
std::string CleanClientName(const std::string& name, bool keep_spaces = false, size_t limit = 40);

// rlogin_session.cpp
void RloginFromNetwork(CallerSession& session, const char* bytes, size_t count);

}  // namespace zun
