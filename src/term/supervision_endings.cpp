// The minute check's forced endings: each saves the caller and ends the node with
// exit code 0, leaving the next step to the sysop's batch file.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/clock.h"
#include "serial/serial.h"
#include "term/supervision_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kOffHookPauseMs = 1000;

void SaveCaller() {
  if (UserNumber != 0) SaveUser();
}

// CR, the off-hook command and CR, so the modem takes the line busy while the event
// runs. The hang-up has closed the port, and a closed driver sends nothing, so the
// port is opened again (DTR up) for the command to reach the modem; the node's exit
// keeps DTR, and the line stays busy until the node starts again and resets the modem.
void SendOffHook() {
  if (LocalOnly) return;
  if (!ComIsOpen()) ComOpen(NodeConfig.ComPort, NodeConfig.ModemSpeed, 'N', 8, 1);
  ComSendString("\r" + NodeConfig.OffHookCommand + "\r");
}

}  // namespace

void LogOffForEvent() {
  ComStopWaitingForRoom();  // a caller holding the line (Ctrl-S) does not hold the ending
  SaveCaller();
  SaveNodeState();
  LogLine("User logged off due to pending event.");
  CloseLog();
  SendLine("");
  SendLine("");
  SendLine("SYSTEM: Please call back later.  A system event is running.");
  SendLine("");
  ComDrainOutput();
  HangUp();
  DelayMs(kOffHookPauseMs);
  SendOffHook();
  DelayMs(kOffHookPauseMs);
  SendOffHook();
  DelayMs(kOffHookPauseMs);
  EndNode(0);
}

void LogOffIdle() {
  ComStopWaitingForRoom();  // a caller holding the line (Ctrl-S) does not hold the ending
  SendLine("");
  SendLine("");
  SendLine("User Logged off due to inactivity");
  SaveNodeState();
  SaveCaller();
  if (!LocalSession) {
    ComDrainOutput();
    HangUp();
  }
  LogLine("User logged off due to inactivity at " + TimeStr() + " on " + DateStr());
  CloseLog();
  EndNode(0);
}

void LogOffTimeExpired() {
  ComStopWaitingForRoom();  // a caller holding the line (Ctrl-S) does not hold the ending
  SendLine("");
  SendLine("");
  SendLine("Your time has expired for today. Call back tommarrow.");
  SaveNodeState();
  SaveCaller();
  if (!LocalSession) ComDrainOutput();
  HangUp();
  LogLine("Time Expired at " + TimeStr() + " on " + DateStr());
  CloseLog();
  EndNode(0);
}

}  // namespace zun
