// The caller of the whole-program benchmarks: one who called earlier today as an
// expert, so every timed call runs the same login steps.
#pragma once
#include <cstdint>
#include <string>

#include "shared/scramble.h"
#include "shared/user_record.h"

namespace zun {

inline UserRecord BenchCaller(const std::string& name, const std::string& password, const std::string& today,
                              int16_t minutes_left) {
  UserRecord u;
  u.Name = name;
  u.From = "WARWICK, RI";
  u.Phone = "(401)555-1212";
  u.DOB = "07/04/60";
  u.Computer = "AMIGA";
  u.Password = Scramble(password, PasswordKey);
  u.FirstCall = "06-01-89";
  u.LastCall = today;
  u.SecLevel = 20;
  u.Calls = 4;
  u.CurrentBase = "A";
  u.HelpLev = 1;
  u.TimeLeft = minutes_left;
  u.LstDLchk = "00-00-00";
  u.Option1 = "1";
  u.Option2 = "N-";
  return u;
}

}  // namespace zun
