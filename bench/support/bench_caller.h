// The caller of the whole-program benchmarks: one who called earlier today as an
// expert, so every timed call runs the same login steps.
#pragma once
#include <cstdint>
#include <string>

#include "harness/sample_callers.h"
#include "shared/scramble.h"

namespace zun {

inline UserRecord BenchCaller(const std::string& name, const std::string& password, const std::string& today,
                              int16_t minutes_left) {
  UserRecord u = SampleCaller();
  u.Name = name;
  u.From = "WARWICK, RI";
  u.Phone = "(401)555-1212";
  u.Computer = "AMIGA";
  u.FirstCall = "06-01-89";
  u.Password = Scramble(password, PasswordKey);
  u.LastCall = today;
  u.Calls = 4;
  u.CurrentBase = "A";
  u.TimeLeft = minutes_left;
  u.Option2 = "N-";
  return u;
}

}  // namespace zun
