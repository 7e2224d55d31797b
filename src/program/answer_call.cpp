#include "node/node.h"
#include "pc/clock.h"
#include "pc/crt.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/window.h"
#include "program/wait_for_call.h"
#include "program/wait_internal.h"
#include "serial/modem_dialogue.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

void SoundAlarmIfDue() {
  if (!NodeState.AlarmToggle) return;
  int now = MinuteOfDay();
  if (now > HourMinute(NodeConfig.AlarmStart) && now < HourMinute(NodeConfig.AlarmEnd)) {
    PlayTone(100, 100);
    PlayTone(200, 200);
    PlayTone(100, 100);
  }
}

bool Contains(const std::string& line, const std::string& text) {
  // An empty text is found nowhere.
  return !text.empty() && line.find(text) != std::string::npos;
}

// The speed named by a result line; 0 when no connect text occurs in it. Each text
// found overrides the ones before it, so the most specific one, listed last, wins.
int ConnectSpeedOf(const std::string& line) {
  const struct {
    const std::string* text;
    int speed;
  } texts[] = {{&NodeConfig.Connect300, 300},   {&NodeConfig.Connect1200, 1200},
               {&NodeConfig.Connect2400, 2400}, {&NodeConfig.Connect4800, 4800},
               {&NodeConfig.Connect9600, 9600}, {&NodeConfig.Connect19200, 19200}};
  int speed = 0;
  for (const auto& t : texts)
    if (Contains(line, *t.text)) speed = t.speed;
  return speed;
}

// One second of the count-down, with the keys that still work meanwhile.
void WaitOneSecond(WaitState& w) {
  std::string start = TimeStr();
  for (;;) {
    int key = ReadConsoleKey();
    if (key == kKeyF4) w.clock_shown = !w.clock_shown;
    else if (key >= kKeyF1 && key <= kKeyF3) ToggleFromConsole(w, key);
    std::string now = TimeStr();
    if (now != start) {
      OncePerSecond(w, now, false);
      return;
    }
    if (!key) IdleWait(MsToNextSecond());
  }
}

// The carrier is up: read result lines until one names a speed. False when the call failed.
bool TakeConnection() {
  SoundAlarmIfDue();
  int speed = 0;
  while (speed == 0) {
    std::string line = ReadModemLine(LocalOnly);
    if (Contains(line, NodeConfig.NoConnectResult) || !ComCarrier()) return false;
    speed = ConnectSpeedOf(line);
  }
  if (ParameterUpper(1) == "/12" || ParameterUpper(2) == "/12") speed = 1200;
  if (!LocalOnly)
    ComOpen(NodeConfig.ComPort, NodeConfig.LockSpeed == 1 ? NodeConfig.ModemSpeed : speed, 'N', 8, 1);
  LocalSession = false;
  SetConnectSpeed(int16_t(speed));
  CloseAllWindows();
  return true;
}

}  // namespace

bool AnswerCall(WaitState& w) {
  for (int n = NodeConfig.AnswerWait; n >= 1; --n) {
    DrawState(w.colours, "");
    DrawState(w.colours, "Connecting: " + std::to_string(n));
    WaitOneSecond(w);
    if (ComCarrier()) {
      if (!TakeConnection()) return false;
      CompleteConnection();
      return true;
    }
  }
  DrawState(w.colours, "Connection failed    ");
  ModemCommand("\r\r\r", LocalSession);
  DelayMs(200);
  DrawState(w.colours, "Ready for calls      ");
  return false;
}

void CompleteConnection() {
  CrtTextColor(NodeConfig.TextColour);
  CrtTextBackground(NodeConfig.TextBackground);
  CrtWindow(1, 1, 25, 80);
  CrtClrScr();
  ShowStatusLine("Connection complete at " + SpeedText + " baud.");
  ShowInfoLine("Caller Logging in...");
  CrtWindow(1, 1, 23, 80);
  EchoInput = true;
  ShowCursor();
  CurrentUser.TimeLeft = 10;
  SysopLogin = false;
  MarkActivity();
}

}  // namespace zun
