#include <cstdio>

#include "node/node.h"
#include "nodes/nodes.h"
#include "pc/dosfs.h"
#include "program/wait_internal.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

int SecondOfDay(const std::string& hhmmss) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(hhmmss.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return -1;
  return h * 3600 + m * 60 + s;
}

std::string TimeOfSecond(int second) {
  return FormatTime(second / 3600, (second / 60) % 60, second % 60);
}

[[noreturn]] void RunEvent(WaitState& w, int k) {
  UnblankWaitingScreen(w);
  DrawState(w.colours, "Running Event...");
  WriteTextLines("BATCH" + NodeSuffix + ".BAT",
                 {"ECHO OFF", "CLS", TrimRight(NodeConfig.EventCommand[size_t(k)])});
  SaveNodeState();
  ComFinishSending();  // the off-hook command of the lock minute
  ComClose(false);
  CreateEmptyFile("RR" + NodeSuffix + ".8");
  EndNode(8);
}

}  // namespace

void UnblankWaitingScreen(WaitState& w) {
  if (!w.blanked || NodeConfig.BlankAfter <= 0) return;
  RestoreWaitingScreen(w.colours, w.selected);
  w.blanked = false;
}

void OncePerSecond(WaitState& w, const std::string& now, bool allow_blanking) {
  w.last_time = now;
  if (!w.blanked && w.clock_shown) {
    std::string date = DateStr();
    if (date != w.last_date) DrawDate(w.colours);
    w.last_date = date;
    DrawTime(w.colours);
  }
  if (!w.blanked) {
    if (w.slide_seconds <= 1) w.slide_seconds = ShowNextSlide(w.colours);
    else --w.slide_seconds;
  }
  if (w.idle_seconds < NodeConfig.BlankAfter) {
    ++w.idle_seconds;
    if (allow_blanking && w.idle_seconds == NodeConfig.BlankAfter && !w.blanked) {
      BlankWaitingScreen();
      w.blanked = true;
    }
  }
}

void ReloadWhenAsked() {
  std::string marker = "RELOAD" + NodeSuffix;
  if (!DosFileExists(marker)) return;
  DosDelete(marker);
  LogLine("Restarting to read ZUN" + std::to_string(NodeNumber) + ".CNF again");
  SaveNodeState();
  FlushLog();
  ComClose(false);
  EndNode(0);
}

void LockForEvents(WaitState& w, const std::string& now) {
  for (int k = 0; k < 10; ++k) {
    const std::string& event = NodeConfig.EventTime[size_t(k)];
    if (event.empty() || w.locked || event.substr(0, 5) != now.substr(0, 5)) continue;
    WriteNodeStatus("Locked for Event");
    DrawState(w.colours, "Locked for Event...  ");
    if (!LocalOnly) ComSendString("\r" + NodeConfig.OffHookCommand + "\r");
    w.locked = true;
  }
}

void RunDueEvents(WaitState& w, const std::string& now) {
  int second = SecondOfDay(now);
  if (second < 0) return;
  // Every second since the last check is looked at, so a busy moment (or a fast
  // emulated clock) never steps over an event's second; a jump of the clock by more
  // than a minute checks only the present second.
  int from = w.last_event_second < 0 ? second : w.last_event_second + 1;
  if (second < from || second - from > 60) from = second;
  for (int s = from; s <= second; ++s) {
    std::string at = TimeOfSecond(s);
    for (int k = 0; k < 10; ++k)
      if (!NodeConfig.EventTime[size_t(k)].empty() && TrimRight(NodeConfig.EventTime[size_t(k)]) == at)
        RunEvent(w, k);
  }
  w.last_event_second = second;
}

}  // namespace zun
