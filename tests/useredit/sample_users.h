// Small user files for the editor's tests.
#pragma once
#include <string>
#include <vector>

#include "harness/sample_callers.h"
#include "shared/scramble.h"

namespace zun {

inline UserRecord SampleUser(const std::string& name, int level) {
  UserRecord u = SampleCaller();
  u.Name = name;
  u.Phone = "(217)555-1234";
  u.DOB = "01/02/60";
  u.Password = Scramble("OLDPASS", PasswordKey);
  u.FirstCall = "03-04-91";
  u.LastCall = "05-06-91";
  u.SecLevel = int16_t(level);
  u.Calls = 12;
  u.CurrentBase = "A";
  u.Uploads = 3;
  u.Downloads = 4;
  u.DownloadKB = 10.5;
  u.UploadKB = 2.25;
  u.HelpLev = 3;
  u.Option2 = "C";
  // Junk behind the lengths and in the reserved bytes, as records from disk have.
  for (size_t i = 0; i < kUserRecordSize; ++i) u.raw[i] = uint8_t(0x5A + i);
  for (size_t i = 0; i < u.ReservedBytes.size(); ++i) u.ReservedBytes[i] = uint8_t(i * 3);
  return u;
}

inline std::vector<UserRecord> SampleUsers(const std::vector<int>& levels) {
  static const char* names[] = {"SYSOP ONE", "JOHN DOE", "MARY SMITH", "BOB JONES", "ANN LEE"};
  std::vector<UserRecord> users;
  for (size_t i = 0; i < levels.size(); ++i) users.push_back(SampleUser(names[i % 5], levels[i]));
  return users;
}

}  // namespace zun
