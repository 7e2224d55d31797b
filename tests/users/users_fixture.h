// A fresh board directory per test (the current directory and drive C:), with helpers
// to lay out ZUN.USR records and the index files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared/user_record.h"
#include "users/users.h"

namespace zun {

class UsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zun_users_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("ZUN_DRIVE_C", dir_.c_str(), 1);
    CurrentUser = UserRecord{};
    UserNumber = 0;
    FrontEndMode = false;
  }
  void TearDown() override {
    unsetenv("ZUN_DRIVE_C");
    ASSERT_EQ(chdir(old_), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) const {
    return access((dir_ + "/" + name).c_str(), F_OK) == 0;
  }

  static UserRecord Named(const std::string& name) {
    UserRecord user;
    user.Name = name;
    user.LastCall = "01-01-90";
    user.TimeLeft = 30;
    return user;
  }
  static std::string Packed(const UserRecord& user) {
    std::string bytes(kUserRecordSize, '\0');
    PackUser(user, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
  }
  // ZUN.USR with one record per name.
  void WriteUsers(const std::vector<std::string>& names) const {
    std::string file;
    for (const std::string& name : names) file += Packed(Named(name));
    Write("ZUN.USR", file);
  }
  // Record n (1-based) of ZUN.USR as it is on disk.
  UserRecord DiskRecord(int n) const {
    std::string file = Read("ZUN.USR");
    size_t at = size_t(n - 1) * kUserRecordSize;
    if (file.size() < at + kUserRecordSize) return UserRecord{};
    return UnpackUser(reinterpret_cast<const uint8_t*>(file.data() + at));
  }

  std::string dir_;
  char old_[4096];
};

}  // namespace zun
