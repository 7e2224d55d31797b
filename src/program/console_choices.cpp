#include "node/node.h"
#include "pc/clock.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/video.h"
#include "pc/window.h"
#include "program/wait_for_call.h"
#include "serial/modem_dialogue.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr int kSirenSweeps = 5;

// A line typed at the local keyboard, shown as nothing.
std::string ReadHiddenLine() {
  std::string line;
  for (;;) {
    if (KeyboardInputEnded() && !KeyPressed()) return line;
    int c = ReadKey();
    if (c == 0) {
      ReadKey();  // the extended code: no part of a password
      continue;
    }
    if (c == '\r') return line;
    if (c == 8 || c == 127) {
      if (!line.empty()) line.pop_back();
    } else if (line.size() < 80) {
      line += char(c);
    }
  }
}

int Foreground(uint8_t attr) { return attr & 0x0F; }
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }

[[noreturn]] void AccessDenied(const std::string& field) {
  OpenWindow(20, 20, 3, 40, 1, 7, FrameStyle::kSingle);
  WriteDirect(21, 21, "      A C C E S S    D E N I E D      ", MakeAttribute(1, 7));
  std::string keys;
  for (int sweep = 1; sweep <= kSirenSweeps; ++sweep) {
    SweepTone(2000, 4000, 15, NodeConfig.AlarmStepDelay, 1, 0);
    if (sweep == kSirenSweeps) break;
    if (!KeyPressed()) continue;
    int c = ReadKey();
    if (c == 0) {
      ReadKey();
      continue;
    }
    // The sysop stops the siren by typing the password and ESC.
    if (c == 27 && keys == field) break;
    keys += char(c);
  }
  SaveNodeState();
  EndNode(1);
}

void ThankYouBox() {
  OpenWindow(10, 24, 3, 31, 15, 1, FrameStyle::kDouble);
  CrtWrite(" Thank you for using ZUN-PC!");
  DelayMs(300);
}

void OpenPortAtModemSpeed() {
  if (!LocalOnly) ComOpen(NodeConfig.ComPort, NodeConfig.ModemSpeed, 'N', 8, 1);
}

void StartLocalSession(bool sysop) {
  if (NodeConfig.BusyOnLocal) ModemCommand("\r" + NodeConfig.OffHookCommand + "\r", LocalSession);
  SetConnectSpeed(NodeConfig.ModemSpeed);
  LocalSession = true;
  SysopLogin = sysop;
  CloseAllWindows();
  CrtTextColor(NodeConfig.TextColour);
  CrtTextBackground(NodeConfig.TextBackground);
  CrtWindow(1, 1, 25, 80);
  CrtClrScr();
  if (sysop) {
    ShowStatusLine("Local sysop login complete...");
    WriteDirect(25, 1, std::string(80, ' '),
                MakeAttribute(NodeConfig.StatusColour, NodeConfig.StatusBackground));
  } else {
    ShowStatusLine("Local user login complete...");
    ShowInfoLine("");
  }
  CrtWindow(1, 1, 23, 80);
  EchoInput = true;
  ShowCursor();
  CurrentUser.TimeLeft = 10;
}

[[noreturn]] void LeaveToDos(const char* modem_command) {
  OpenPortAtModemSpeed();
  ModemCommand(modem_command, LocalSession);
  ThankYouBox();
  CreateEmptyFile("ZUN" + NodeSuffix + ".OUT");
  ComFinishSending();
  ComClose(false);
  SaveNodeState();
  CreateEmptyFile("RR" + NodeSuffix + ".6");
  EndNode(6);
}

[[noreturn]] void LeaveWithMarker(int code, bool busy_on_local, bool cursor) {
  if (busy_on_local && NodeConfig.BusyOnLocal)
    ModemCommand("\r" + NodeConfig.OffHookCommand + "\r", LocalSession);
  CloseAllWindows();
  CrtWindow(1, 1, 25, 80);
  CrtClrScr();
  SetCursorShape(cursor ? CursorShape::kUnderline : CursorShape::kHidden);
  ComFinishSending();
  ComClose(false);
  SaveNodeState();
  CreateEmptyFile("RR" + NodeSuffix + "." + std::to_string(code));
  EndNode(code);
}

}  // namespace

void CheckConsolePassword(const std::string& field, const WaitingColours& colours) {
  if (UpperStr(field) == "NONE") return;
  OpenWindow(20, 20, 3, 40, Foreground(colours.normal), Background(colours.normal), FrameStyle::kSingle);
  CrtWrite("Password: ");
  std::string typed = ReadHiddenLine();
  CloseWindow();
  if (UpperStr(typed) == UpperStr(field)) return;
  AccessDenied(field);
}

void LocalSysopLogin() { StartLocalSession(true); }
void LocalUserLogin() { StartLocalSession(false); }

void LeaveBusy() { LeaveToDos("\rATM0S0=0H1\r"); }
void LeaveOpen() { LeaveToDos("\rATS0=0H0\r"); }
void LeaveForMaintenance() { LeaveWithMarker(7, true, false); }
void LeaveForConfiguration() { LeaveWithMarker(4, true, false); }
void LeaveForCommunications() { LeaveWithMarker(5, false, true); }

void LeaveForOtherProgram(int which) {
  WriteTextLines("NEXTDO" + NodeSuffix + ".BAT", {"ECHO OFF", "CLS", which == 1 ? "BF1" : "BF2"});
  OpenPortAtModemSpeed();
  ModemCommand("\rATM0H1\r", LocalSession);
  ThankYouBox();
  ComFinishSending();
  ComClose(false);
  SaveNodeState();
  CreateEmptyFile("RR" + NodeSuffix + ".9");
  EndNode(0);
}

}  // namespace zun
