#include "support/sample_users.h"

#include "users/users.h"

namespace zun {

UserRecord SampleCaller() {
  UserRecord u;
  u.Name = "JOHN DOE";
  u.From = "SPRINGFIELD, IL";
  u.Phone = "(555)555-1234";
  u.DOB = "07/04/60";
  u.Computer = "IBM PC";
  u.Password = "X";
  u.FirstCall = "01-02-89";
  u.LastCall = "06-30-89";
  u.SecLevel = 20;
  u.Calls = 5;
  u.CurrentBase = "0";
  u.HelpLev = 1;
  u.TimeLeft = 45;
  u.LstDLchk = "00-00-00";
  u.Option1 = "1";
  u.Option2 = "|";
  return u;
}

std::string PackedUser(const UserRecord& user) {
  std::string bytes(kUserRecordSize, '\0');
  PackUser(user, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

void SetSessionCaller(const TestBoard& board, const UserRecord& user, int16_t number) {
  CurrentUser = user;
  UserNumber = number;
  std::string file(size_t(number > 0 ? number - 1 : 0) * kUserRecordSize, '\0');
  board.Write("ZUN.USR", file + PackedUser(user));
}

UserRecord UserOnDisk(const TestBoard& board, int n) {
  std::string file = board.Read("ZUN.USR");
  size_t at = size_t(n - 1) * kUserRecordSize;
  if (file.size() < at + kUserRecordSize) return UserRecord{};
  return UnpackUser(reinterpret_cast<const uint8_t*>(file.data() + at));
}

}  // namespace zun
