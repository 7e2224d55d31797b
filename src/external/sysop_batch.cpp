// F3 and F4: the sysop hands the caller to the LOGOFF or LOCKOUT batch file, which
// talks to the caller on the line, and the call is then hung up.
#include <string>

#include "external/external.h"
#include "node/node.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

[[noreturn]] void SendToBatch(const std::string& how, const std::string& batch_file) {
  if (UserNumber != 0) SaveUser();
  SaveNodeState();
  LogLine("{*} User sent to " + how + " at " + TimeStr() + " on " + DateStr() + " {*}");
  SendLine("");
  if (!LocalSession) ComDrainOutput();
  RunSessionCommand("/C " + batch_file);
  HangUp();
  FlushLog();
  EndNode(0);
}

}  // namespace

void SendToLogoffBatch() { SendToBatch("LOGOFF batch file by F3", "F3.BAT"); }

void SendToLockoutBatch() {
  LockOutCaller();
  SendToBatch("LOCKOUT batch file by F4", "F4.BAT");
}

}  // namespace zun
