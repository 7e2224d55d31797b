#include "users/login_rules.h"

#include "term/term.h"

namespace zun {

namespace {
constexpr int kMinutesPerDay = 1440;
}  // namespace

bool IsToday(const std::string& date) { return date == DateStr(); }

int MinutesAway(int left_minute, int now_minute) {
  if (now_minute > left_minute) return now_minute - left_minute;
  if (now_minute < left_minute) return (kMinutesPerDay - left_minute) + now_minute;
  return 0;
}

bool LoginStepRuns(char step, char when, bool called_today, bool novice) {
  if (step == 'I' || step == 'S') return true;
  switch (when) {
    case 'N': return true;
    case 'Y': return !called_today;
    case 'X': return step == 'B' && novice;
    default: return false;
  }
}

}  // namespace zun
