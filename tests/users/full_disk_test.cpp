// Registration's two writes when the disk is full, and what a registration killed
// between them leaves: never a record without its index line, never part of a record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/sample_users.h"
#include "support/small_disk.h"
#include "users/users.h"
#include "users_fixture.h"

namespace zun {
namespace {

std::string ReadHere(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteHere(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
std::string IndexLine(int number, const std::string& name) {
  std::string line = std::to_string(number);
  return line + std::string(10 - line.size(), ' ') + name + "\r\n";
}
std::string Records(int count) {
  std::string file;
  for (int k = 1; k <= count; ++k) {
    UserRecord user;
    user.Name = "CALLER " + std::to_string(k);
    file += PackedUser(user);
  }
  return file;
}

class RegistrationDiskTest : public UsersTest {};

// Nine records end just short of a page and a full index page: the tenth record and
// its index line each need a page the disk no longer has.
TEST_F(RegistrationDiskTest, AFullDiskRefusesBothWritesAndKeepsTheFiles) {
  SmallDisk disk(16);
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  std::string index;
  for (int k = 1; index.size() + 40 < 4096; ++k) index += IndexLine(k, "CALLER " + std::to_string(k));
  index += std::string(4096 - index.size() - 2, ' ') + "\r\n";
  WriteHere("ZUN.USR", Records(9));
  WriteHere("Users.Idx", index);
  disk.LeavePagesFree(0);
  UserRecord user;
  user.Name = "NEW CALLER";
  EXPECT_FALSE(WriteNewUser(10, user));
  EXPECT_EQ(ReadHere("ZUN.USR"), Records(9));
  EXPECT_FALSE(AddIndexLine(10, "NEW CALLER"));
  EXPECT_EQ(ReadHere("Users.Idx"), index);
}

TEST_F(RegistrationDiskTest, AReadOnlyUserFileRefusesTheNewRecord) {
  SmallDisk disk(16);
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  WriteHere("ZUN.USR", Records(2));
  ASSERT_TRUE(disk.MakeReadOnly());
  UserRecord user;
  user.Name = "NEW CALLER";
  EXPECT_EXIT(WriteNewUser(3, user), ::testing::ExitedWithCode(5), "");  // access denied
  EXPECT_EQ(ReadHere("ZUN.USR"), Records(2));
}

// At start-up: a record beyond the index (killed before its index line) or part of one
// (a full disk) goes; anything the index does not explain otherwise stays.
TEST_F(RegistrationDiskTest, StartUpRemovesOnlyAnUnfinishedRegistration) {
  struct Case {
    int records;
    int index_lines;
    size_t torn_bytes;
    size_t expected_size;
  } cases[] = {
      {3, 3, 0, 3 * kUserRecordSize},    // nothing unfinished
      {4, 3, 0, 3 * kUserRecordSize},    // killed between record and index line
      {3, 3, 100, 3 * kUserRecordSize},  // part of a record
      {4, 3, 100, 3 * kUserRecordSize},
      {5, 3, 0, 5 * kUserRecordSize},    // more than one registration adds: not ours
      {1, 0, 0, 1 * kUserRecordSize},    // an empty index explains nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records, " + std::to_string(c.index_lines) +
                 " lines, " + std::to_string(c.torn_bytes) + " torn");
    std::string index;
    for (int k = 1; k <= c.index_lines; ++k) index += IndexLine(k, "CALLER " + std::to_string(k));
    Write("ZUN.USR", Records(c.records) + std::string(c.torn_bytes, 'x'));
    Write("Users.Idx", index);
    RemoveUnfinishedRegistration();
    EXPECT_EQ(Read("ZUN.USR"), Records(c.records).substr(0, c.expected_size));
    EXPECT_EQ(Read("Users.Idx"), index);
  }
}

}  // namespace
}  // namespace zun
