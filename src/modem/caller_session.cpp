// Dispatch by kind; a raw TCP caller's bytes pass untouched both ways, and an rlogin
// caller's toward it.
#include "modem/caller_session.h"

namespace zun {

void StartCallerSession(CallerSession& session, CallerKind kind) {
  session.kind = kind;
  if (kind == CallerKind::kTelnet) StartTelnet(session);
}

void EndCallerSession(CallerSession& session) {
  if (session.kind == CallerKind::kTelnet) EndTelnet(session);
}

void CallerFromNetwork(CallerSession& session, const char* bytes, size_t count) {
  // Any byte at all shows the client is there (libtelnet reports no refusal of an
  // option we asked for, so answers alone cannot tell).
  if (count > 0) session.heard = true;
  if (session.kind == CallerKind::kTelnet) {
    TelnetFromNetwork(session, bytes, count);
  } else if (session.kind == CallerKind::kRlogin) {
    RloginFromNetwork(session, bytes, count);
  } else {
    session.to_modem.append(bytes, count);
  }
}

void CallerToNetwork(CallerSession& session, const std::string& bytes) {
  if (session.kind == CallerKind::kTelnet) {
    TelnetToNetwork(session, bytes);
  } else {
    session.to_network += bytes;
  }
}

}  // namespace zun
