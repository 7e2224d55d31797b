// A fresh board directory per test (the current directory and drive C:), with helpers
// to lay out ZUN.USR records and the index files.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/user_record.h"
#include "support/sample_users.h"
#include "support/test_board.h"
#include "users/save_refusal.h"
#include "users/users.h"

namespace zun {

class UsersTest : public BoardTest {
 protected:
  UsersTest() : BoardTest("zun_users") {}
  void SetUp() override {
    ASSERT_TRUE(board.ready());
    CurrentUser = UserRecord{};
    UserNumber = 0;
    FrontEndMode = false;
    SetSaveRefusal(RefuseSave);  // as the node's start connects it
  }

  static UserRecord Named(const std::string& name) {
    UserRecord user;
    user.Name = name;
    user.LastCall = "01-01-90";
    user.TimeLeft = 30;
    return user;
  }
  // ZUN.USR with one record per name.
  void WriteUsers(const std::vector<std::string>& names) const {
    std::string file;
    for (const std::string& name : names) file += PackedUser(Named(name));
    Write("ZUN.USR", file);
  }
  // Record n (1-based) of ZUN.USR as it is on disk.
  UserRecord DiskRecord(int n) const { return UserOnDisk(board, n); }
};

}  // namespace zun
