// The login's small rules that depend on nothing but their arguments: which day a
// caller last called, the time a resumed caller spent away, and when a login step runs.
#pragma once
#include <string>

namespace zun {

// True when the date (MM-DD-YY) is today's.
bool IsToday(const std::string& date);


// Whether login step `step` (its letter, upper case) runs with condition letter `when`
// (upper case, 0 when empty): N always, Y on the first call of the day, X only for
// step B and a novice; I and S run whatever the condition.
bool LoginStepRuns(char step, char when, bool called_today, bool novice);

}  // namespace zun
