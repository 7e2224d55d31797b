// The waiting loop's state, shared by its parts (loop, seconds, events, answering).
#pragma once
#include <string>

#include "program/waiting_screen.h"

namespace zun {

struct WaitState {
  WaitingColours colours{};
  int selected = 1;
  int idle_seconds = 0;
  bool blanked = false;
  int slide_seconds = 10;
  bool locked = false;          // the node was locked for an event during this wait
  bool clock_shown = true;      // F4 while answering stops the date and time
  std::string last_time, last_date;
  int last_event_second = -1;   // second of the day whose events were last checked
};

// The once-a-second work: date, time, slides, idle count (and blanking when allowed).
void OncePerSecond(WaitState& w, const std::string& now, bool allow_blanking);
// The sysop asked for the configuration to be read again (RELOAD<suffix>, left by
// zunrun --reload): the marker goes and the node ends with exit code 0 between calls,
// so the runner starts it again, reading ZUN<n>.CNF as every start does.
void ReloadWhenAsked();
// An event's minute has come: the node goes off hook and is locked until it runs.
void LockForEvents(WaitState& w, const std::string& now);
// An event's second has come: BATCH<suffix>.BAT, RR<suffix>.8 and exit code 8.
void RunDueEvents(WaitState& w, const std::string& now);
// Answers a ring; true when a caller is connected.
bool AnswerCall(WaitState& w);
void ToggleFromConsole(WaitState& w, int key);
// A key, a ring or an event brings a blanked screen back; with no blanking time the
// screen stays "blanked" for good, so date, time and slides never move.
void UnblankWaitingScreen(WaitState& w);

}  // namespace zun
