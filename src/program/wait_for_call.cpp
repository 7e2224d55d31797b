#include "program/wait_for_call.h"

#include "node/node.h"
#include "nodes/nodes.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "program/wait_internal.h"
#include "serial/modem_dialogue.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {

namespace {

// Runs the chosen console item; returns only for the two local logins.
void RunMenuItem(WaitState& w, int item) {
  switch (item) {
    case 1: CheckConsolePassword(NodeConfig.SysopPassword, w.colours); LocalSysopLogin(); return;
    case 2: CheckConsolePassword(NodeConfig.LocalUserPassword, w.colours); LocalUserLogin(); return;
    case 3: CheckConsolePassword(NodeConfig.ExitPassword, w.colours); LeaveBusy();
    case 4: CheckConsolePassword(NodeConfig.ExitPassword, w.colours); LeaveOpen();
    case 5: ToggleFromConsole(w, kKeyF1); return;
    case 6: ToggleFromConsole(w, kKeyF2); return;
    case 7: ToggleFromConsole(w, kKeyF3); return;
    case 8: CheckConsolePassword(NodeConfig.SysopPassword, w.colours); LeaveForMaintenance();
    case 9: CheckConsolePassword(NodeConfig.SysopPassword, w.colours); LeaveForConfiguration();
    case 10: CheckConsolePassword(NodeConfig.ExitPassword, w.colours); LeaveForCommunications();
    case 11: CheckConsolePassword(NodeConfig.ExitPassword, w.colours); LeaveForOtherProgram(1);
    case 12: CheckConsolePassword(NodeConfig.ExitPassword, w.colours); LeaveForOtherProgram(2);
  }
}

void Select(WaitState& w, int item) {
  DrawMenuItem(w.colours, w.selected, false);
  w.selected = item;
  DrawMenuItem(w.colours, w.selected, true);
}

// A key at the waiting screen; true when a session is to start.
bool HandleKey(WaitState& w, int key) {
  UnblankWaitingScreen(w);
  w.idle_seconds = 0;
  switch (key) {
    case kKeyEsc:
      CheckConsolePassword(NodeConfig.ExitPassword, w.colours);
      if (NodeConfig.ExitBusy) LeaveBusy();
      LeaveOpen();
    case kKeyEnter:
      RunMenuItem(w, w.selected);
      return w.selected == 1 || w.selected == 2;
    case kKeyUp:
    case kKeyLeft: Select(w, w.selected == 1 ? kMenuItems : w.selected - 1); break;
    case kKeyDown:
    case kKeyRight: Select(w, w.selected == kMenuItems ? 1 : w.selected + 1); break;
    case kKeyF1:
    case kKeyF2:
    case kKeyF3: ToggleFromConsole(w, key); break;
  }
  return false;
}

void ResetModem(WaitState& w) {
  if (!LocalOnly) {
    ComOpen(NodeConfig.ComPort, NodeConfig.ModemSpeed, 'N', 8, 1);
    HangUp();
    ComOpen(NodeConfig.ComPort, NodeConfig.ModemSpeed, 'N', 8, 1);
  }
  DrawState(w.colours, "Setting up modem     ");
  DelayMs(311);
  ModemCommand("\r" + NodeConfig.ModemInit1 + "\r", LocalSession);
  DelayMs(500);
  ModemCommand(NodeConfig.ModemInit2 + "\r", LocalSession);
  DelayMs(300);
  DrawState(w.colours, "Ready for calls      ");
  WriteNodeStatus("Waiting for a Call");
}

}  // namespace

void ToggleFromConsole(WaitState& w, int key) {
  if (key == kKeyF1) NodeState.AlarmToggle = !NodeState.AlarmToggle;
  if (key == kKeyF2) NodeState.AvailableToggle = !NodeState.AvailableToggle;
  if (key == kKeyF3) NodeState.PrinterToggle = !NodeState.PrinterToggle;
  DrawIndicators(w.colours);
}

void WaitForCall() {
  WaitState w;
  if (HasSwitch("/C") && Resume()) return;
  ReloadWhenAsked();
  w.colours = ChooseWaitingColours();
  LoadSlides();
  // The stored toggles and last caller are read before the screen is drawn, so the
  // first screen after a start shows them.
  NodeState.LastCaller.clear();
  NodeState.LastCallDate.clear();
  NodeState.LastCallTime.clear();
  LoadNodeState();
  DrawWaitingScreen(w.colours, w.selected);
  w.slide_seconds = ShowFirstSlide(w.colours);
  WriteNodeStatus("Preparing modem");
  DosDelete("ZUN.DAT");
  HideCursor();
  LocalSession = false;
  // With no blanking time the screen counts as blanked: date, time and slides stand still.
  w.blanked = NodeConfig.BlankAfter <= 0;
  w.last_time = TimeStr();
  w.last_date = DateStr();
  ResetModem(w);
  for (;;) {
    uint8_t byte = 0;
    if (ComCharReady()) {
      ComGetChar(&byte);
      continue;
    }
    if (int key = ReadConsoleKey()) {
      if (HandleKey(w, key)) return;
      continue;
    }
    std::string now = TimeStr();
    if (now != w.last_time) {
      OncePerSecond(w, now, true);
      ReloadWhenAsked();
      LockForEvents(w, now);
    }
    RunDueEvents(w, now);
    // A ring during the modem's set-up is answered now rather than at the next one.
    if (!LocalOnly && ComRingSeen()) {
      UnblankWaitingScreen(w);
      w.idle_seconds = 0;
      while (ComCharReady()) ComGetChar(&byte);
      if (!HasSwitch("/R") && !NodeConfig.AnswerCommand.empty()) {
        for (char c : NodeConfig.AnswerCommand) ComPutChar(uint8_t(c));
        ComPutChar('\r');
      }
      if (AnswerCall(w)) return;
      continue;
    }
    IdleWait(MsToNextSecond());
  }
}

}  // namespace zun
