// Telnet through libtelnet: its option table gives RFC 1143 negotiation (an option
// already agreed is never acknowledged again), IAC doubling out, IAC IAC collapsing
// and sub-negotiations that span reads in. Enter mapping outside binary mode is ours:
// CR LF and CR NUL from the caller become CR (also split across reads), and a CR we
// send that is not followed by LF gets the NUL the protocol asks for. The client's
// terminal type (TTYPE) and window size (NAWS) are asked for and kept.
#include <cstdarg>
#include <cstddef>

#include <libtelnet.h>

#include "modem/caller_session.h"

namespace zun {

namespace {

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

void ReceiveData(CallerSession& s, const char* bytes, size_t count) {
  TelnetState& t = s.telnet;
  if (t.remote_binary) {
    t.after_cr = false;
    s.to_modem.append(bytes, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    char c = bytes[i];
    if (t.after_cr && (c == '\n' || c == '\0')) {
      t.after_cr = false;
      continue;
    }
    t.after_cr = c == '\r';
    s.to_modem += c;
  }
}

void WindowSize(CallerSession& s, const char* bytes, size_t size) {
  if (size != 4) return;
  auto at = [&](size_t i) { return int(static_cast<unsigned char>(bytes[i])); };
  s.columns = at(0) * 256 + at(1);
  s.rows = at(2) * 256 + at(3);
}

void OnEvent(telnet_t* telnet, telnet_event_t* ev, void* user) {
  CallerSession& s = *static_cast<CallerSession*>(user);
  switch (ev->type) {
    case TELNET_EV_DATA:
      ReceiveData(s, ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_SEND:
      s.to_network.append(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_WILL:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) s.telnet.remote_binary = true;
      if (ev->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet);
      break;
    case TELNET_EV_WONT:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) s.telnet.remote_binary = false;
      if (ev->neg.telopt == TELNET_TELOPT_TTYPE) s.terminal_known = true;
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_IS && !s.terminal_known) {
        s.terminal = CleanClientName(ev->ttype.name ? ev->ttype.name : "");
        s.terminal_known = true;
      }
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (ev->sub.telopt == TELNET_TELOPT_NAWS) WindowSize(s, ev->sub.buffer, ev->sub.size);
      break;
    case TELNET_EV_DO:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) s.telnet.local_binary = true;
      break;
    case TELNET_EV_DONT:
      if (ev->neg.telopt == TELNET_TELOPT_BINARY) s.telnet.local_binary = false;
      break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      s.note = std::string("telnet: ") + (ev->error.msg ? ev->error.msg : "protocol error");
      break;
    default:
      break;  // commands and sub-negotiations we do not use
  }
}

}  // namespace

std::string CleanClientName(const std::string& name, bool keep_spaces, size_t limit) {
  std::string out;
  for (char c : name) {
    if (out.size() >= limit) break;
    if ((c > ' ' || (keep_spaces && c == ' ')) && c < 127) out += c;
  }
  return out;
}

void StartTelnet(CallerSession& session) {
  session.telnet = TelnetState{};
  session.telnet.telnet = telnet_init(kOptions, OnEvent, 0, &session);
  telnet_negotiate(session.telnet.telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(session.telnet.telnet, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(session.telnet.telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(session.telnet.telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(session.telnet.telnet, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(session.telnet.telnet, TELNET_DO, TELNET_TELOPT_TTYPE);
  telnet_negotiate(session.telnet.telnet, TELNET_DO, TELNET_TELOPT_NAWS);
}

void EndTelnet(CallerSession& session) {
  if (session.telnet.telnet) telnet_free(session.telnet.telnet);
  session.telnet.telnet = nullptr;
}

void TelnetFromNetwork(CallerSession& session, const char* bytes, size_t count) {
  telnet_recv(session.telnet.telnet, bytes, count);
}

void TelnetToNetwork(CallerSession& session, const std::string& bytes) {
  TelnetState& t = session.telnet;
  if (t.local_binary) {
    t.cr_out = false;
    telnet_send(t.telnet, bytes.data(), bytes.size());
    return;
  }
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    if (t.cr_out && c != '\n') out += '\0';
    out += c;
    t.cr_out = c == '\r';
  }
  telnet_send(t.telnet, out.data(), out.size());
}

}  // namespace zun
