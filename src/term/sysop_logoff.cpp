// F1 and F2: the sysop throws the caller off, and with F2 locks them out.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "serial/serial.h"
#include "term/prompt_numbers.h"
#include "term/sysop_keys.h"
#include "term/term.h"

namespace zun {
namespace {

[[noreturn]] void ThrowCallerOff(const std::string& how, int prompt) {
  if (UserNumber != 0) SaveUser();
  SaveNodeState();
  LogLine("{*} Instant " + how + " at " + TimeStr() + " on " + DateStr() + " {*}");
  SendLine("");
  SendLine("");
  SendText(GetPrompt(prompt) + "\r\n");
  SendLine("");
  if (!LocalSession) ComDrainOutput();
  HangUp();
  FlushLog();
  EndNode(0);
}

}  // namespace

void InstantLogoff() { ThrowCallerOff("Logoff by F1", kSysopLogoffPrompt); }

void InstantLockout() {
  LockOutCaller();
  ThrowCallerOff("Lockout by F2", kSysopLockoutPrompt);
}

}  // namespace zun
