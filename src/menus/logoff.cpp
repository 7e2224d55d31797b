// Code 14: the orderly log-off. The caller's record, the log and the node state are
// written, the line is hung up, and the main cycle takes over for the next call.
#include <string>

#include "menus/menus_internal.h"
#include "node/node.h"
#include "pc/clock.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr int kEscapeGuardMs = 3000;
constexpr int kAfterHangUpMs = 1000;
// How long the modem gets to drop the carrier after DTR went low before the node
// looks whether it is still there.
constexpr int kCarrierSettleMs = 500;

// The hang-up closed the port, and a closed driver sees no carrier and sends nothing,
// so the port is opened again (DTR up, as for the next call) to ask the modem. A modem
// that ignores DTR still holds the carrier: then it is taken back to command mode and
// told to hang up.
bool CarrierAfterHangUp() {
  if (LocalOnly) return false;
  int32_t speed = uint16_t(ConnectSpeed);  // 38400 does not fit the signed field
  if (speed == 0) speed = uint16_t(NodeConfig.ModemSpeed);
  ComOpen(NodeConfig.ComPort, speed, 'N', 8, 1);
  DelayMs(kCarrierSettleMs);
  if (ComCarrier()) return true;
  ComClose(true);
  return false;
}

void HangUpThroughCommandMode() {
  ComDrainOutput();
  std::string reply;
  do {
    DelayMs(kEscapeGuardMs);
    ComSendString("+++");
    reply = InputLine("");
  } while (reply != "OK");
  ComSendString("ATH0\r\n\r\n");
  DelayMs(kAfterHangUpMs);
  ComClose(true);
}

}  // namespace

LoopStep LogOff() {
  ShowTextFile("LOGOFF.TXT");
  WriteLocal("* Emptying Buffer");
  if (!LocalSession) ComDrainOutput();
  WriteLocal("\r");
  // Saved while the caller is still on line, so a refused save reaches them.
  SaveUser();
  bool remote = !LocalSession;
  HangUp();
  FlushLog();
  LogLine("Normal logoff at " + TimeStr() + " on " + DateStr());
  FlushLog();
  SaveNodeState();
  if (remote && CarrierAfterHangUp()) HangUpThroughCommandMode();
  return LoopStep::kEndSession;
}

}  // namespace zun
