#include "users/login_rules.h"

#include "term/term.h"

namespace zun {

bool IsToday(const std::string& date) { return date == DateStr(); }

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
