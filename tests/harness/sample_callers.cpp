#include "harness/sample_callers.h"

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

void AppendUsers(const BoardDir& board, const std::vector<UserRecord>& users) {
  std::string file = board.Read("ZUN.USR");
  std::string index = board.Read("Users.Idx");
  for (const UserRecord& u : users) {
    file += PackedUser(u);
    std::string number = std::to_string(file.size() / kUserRecordSize);
    index += number + std::string(10 - number.size(), ' ') + u.Name + "\r\n";
  }
  board.Write("ZUN.USR", file);
  board.Write("Users.Idx", index);
}

int AddCaller(const BoardDir& board, const UserRecord& user) {
  AppendUsers(board, {user});
  return RecordCount(board);
}

int RecordCount(const BoardDir& board) { return int(board.Read("ZUN.USR").size() / kUserRecordSize); }

UserRecord UserOnDisk(const BoardDir& board, int n) {
  std::string file = board.Read("ZUN.USR");
  size_t at = size_t(n - 1) * kUserRecordSize;
  if (n < 1 || file.size() < at + kUserRecordSize) return UserRecord{};
  return UnpackUser(reinterpret_cast<const uint8_t*>(file.data() + at));
}

}  // namespace zun
