#include "support/sample_users.h"

#include "users/users.h"

namespace zun {

void SetSessionCaller(const TestBoard& board, const UserRecord& user, int16_t number) {
  CurrentUser = user;
  UserNumber = number;
  std::string file(size_t(number > 0 ? number - 1 : 0) * kUserRecordSize, '\0');
  board.Write("ZUN.USR", file + PackedUser(user));
}

}  // namespace zun
