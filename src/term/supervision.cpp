// The minute check: events that force callers off, inactivity, and the caller's
// minutes, run by output and input as they go.
#include <cstdint>
#include <optional>
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "serial/serial.h"
#include "term/input_internal.h"
#include "term/output_internal.h"
#include "term/supervision_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kIdleMinutesToLogOff = 5;
constexpr uint8_t kBell = 0x07;

// TimeStr of the last minute check; empty until the first.
std::string CheckStamp;
// Idle minute checks in a row. Activity sets it back to 0, so a caller is logged off
// after five idle minutes in a row rather than five over the whole run.
int16_t IdleCount = 0;
// The typed line at the last minute check; none after activity, which no line equals.
std::optional<std::string> IdleSnapshot;

bool SameMinute(const std::string& a, const std::string& b) {
  return a.size() >= 5 && b.size() >= 5 && a.compare(3, 2, b, 3, 2) == 0;
}

bool EventForcesOffNow(const std::string& now) {
  for (size_t k = 0; k < NodeConfig.EventTime.size(); ++k) {
    const std::string& event = NodeConfig.EventTime[k];
    if (event.empty() || !NodeConfig.EventForceOff[k]) continue;
    if (event.substr(0, 5) == now.substr(0, 5)) return true;
  }
  return false;
}

void RingBells(int count) {
  if (LocalSession) {
    WriteLocal("\a\a");
    return;
  }
  for (int i = 0; i < count; ++i) ComPutChar(kBell);
}

// snapshot: the typed line at the check before.
void CountIdleMinute(const std::optional<std::string>& snapshot) {
  if (!snapshot || *snapshot != TypedLine()) return;
  if (IdleCount < 0 || IdleCount > kIdleMinutesToLogOff - 1) IdleCount = 0;
  ++IdleCount;
  if (IdleCount == 3) RingBells(2);
  if (IdleCount == 4) RingBells(4);
  if (IdleCount == kIdleMinutesToLogOff) LogOffIdle();
}

void CountMinuteOff() {
  CurrentUser.TimeLeft = int16_t(CurrentUser.TimeLeft - 1);
  int16_t left = CurrentUser.TimeLeft;
  if (left >= 4) return;
  if (left >= 1) {
    SendLine("");
    SendLine("You have " + std::to_string(left) +
             " minutes left today. Please plan accordingly.");
    return;
  }
  LogOffTimeExpired();
}

}  // namespace

void MarkActivity() {
  IdleSnapshot.reset();
  IdleCount = 0;
}

void CheckTimeLeft() {
  std::string now = TimeStr();
  if (SameMinute(now, CheckStamp)) return;
  // The minute's state first: output held by the caller runs the check again from
  // within this one's bells and warnings (ComSetSendWaitCheck), as the next minute's.
  CheckStamp = now;
  std::optional<std::string> snapshot = IdleSnapshot;
  IdleSnapshot = TypedLine();
  if (EventForcesOffNow(now)) LogOffForEvent();
  CountIdleMinute(snapshot);
  CountMinuteOff();
}

}  // namespace zun
