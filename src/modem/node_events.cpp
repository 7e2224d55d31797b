// What the program on a line signals to the modem bank. A failed login is logged with
// the caller's address (the line a fail2ban filter looks for) and counted against it;
// enough of them block the address for a while. A name the call brought (rlogin) is
// typed once, at the first name prompt, as if the caller had typed it.
#include "modem/daemon.h"
#include "shared/trace.h"

namespace zun {

void TakeNodeEvent(Daemon& daemon, Line& line, uint8_t event, int64_t now_ms) {
  Caller* caller = LineCaller(daemon, line);
  if (!caller || caller->stage != CallerStage::kOnLine) return;
  CallInfo& info = caller->link->info;
  switch (NodeEvent(event)) {
    case NodeEvent::kNamePrompt:
      if (caller->name_typed || info.login_name.empty()) return;
      caller->name_typed = true;
      ModemCallerData(line.modem, info.login_name + "\r", now_ms);
      return;
    case NodeEvent::kLoginFailed: {
      LogCallEvent(daemon.call_log, info, "login failed");
      if (!CountLoginFailure(daemon.login_failures, caller->key, now_ms)) return;
      std::string why = "blocked for " + std::to_string(daemon.login_failures.block_ms / 60000) +
                        " minutes after " + std::to_string(daemon.login_failures.failures) +
                        " failed logins";
      if (Tracing(kTraceHunt)) Trace(kTraceHunt, info.address + ": " + why);
      LogCallEvent(daemon.call_log, info, why);
      return;
    }
  }
  // Other values: a newer program's signal this bank does not know.
}

}  // namespace zun
