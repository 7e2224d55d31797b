// The program's sign of life for the runner's watchdog: with ZUN_HEARTBEAT naming a file,
// a platform thread touches it every second while the program shows progress, that is
// while it passes through its waits (IdleWait, DelayMs) or waits for a program of its
// own. A program stuck outside them (a lock that is never released) or stopped stops
// touching the file, and the runner restarts it.
#pragma once

namespace zun {

// Starts the thread when ZUN_HEARTBEAT is set; nothing otherwise.
void StartHeartbeat();
// The program passed through a wait: it is alive.
void MarkProgress();

// Held over a wait of unbounded length (a program of its own running, IdleWait's sleep):
// the program is alive while it waits.
class WaitingHeld {
 public:
  WaitingHeld();
  ~WaitingHeld();
  WaitingHeld(const WaitingHeld&) = delete;
  WaitingHeld& operator=(const WaitingHeld&) = delete;
};

}  // namespace zun
