#include <gtest/gtest.h>
#include <stdlib.h>

#include "node/node.h"
#include "pc/exit.h"
#include "pc/video.h"
#include "users/users.h"
#include "users_fixture.h"

namespace zun {
namespace {

// The emulated clock is set before anything reads it, so "today" is known.
const bool kClockSet = setenv("ZUN_CLOCK", "2031-07-04T10:00:00", 1) == 0;
constexpr char kToday[] = "07-04-31";

class UserFileTest : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    ASSERT_TRUE(kClockSet);
    LocalSession = true;
    WriteUsers({"SYSOP ONE", "JOHN SMITH"});
  }
};

TEST_F(UserFileTest, ReadUserGivesWholeRecordsOnly) {
  ASSERT_TRUE(ReadUser(2));
  EXPECT_EQ(CurrentUser.Name, "JOHN SMITH");
  EXPECT_EQ(CurrentUser.TimeLeft, 30);
  Write("ZUN.USR", Read("ZUN.USR") + std::string(100, 'x'));  // a record cut short
  for (int n : {3, 4, 0, -1}) EXPECT_FALSE(ReadUser(n)) << n;
  EXPECT_EQ(CurrentUser.Name, "JOHN SMITH");  // a failed read changes nothing
  ASSERT_TRUE(ReadUser(1));
  EXPECT_EQ(CurrentUser.Name, "SYSOP ONE");
}

TEST_F(UserFileTest, SaveUserRewritesTheRecordWithTodayAsLastCall) {
  std::string before = Read("ZUN.USR");
  ASSERT_TRUE(ReadUser(2));
  UserNumber = 2;
  CurrentUser.TimeLeft = 7;
  CurrentUser.Calls = 3;
  SaveUser();
  EXPECT_EQ(CurrentUser.LastCall, kToday);
  std::string after = Read("ZUN.USR");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, kUserRecordSize), before.substr(0, kUserRecordSize));
  UserRecord disk = DiskRecord(2);
  EXPECT_EQ(disk.LastCall, kToday);
  EXPECT_EQ(disk.TimeLeft, 7);
  EXPECT_EQ(disk.Calls, 3);
  EXPECT_EQ(disk.Name, "JOHN SMITH");
}

TEST_F(UserFileTest, ANewPasswordOfRecordOneRemovesTheFirstPasswordFile) {
  struct Case {
    int record;
    bool change_password;
    bool kept;
  } cases[] = {{1, false, true}, {2, true, true}, {1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Write("SYSOP-PASSWORD.TXT", "password OLD\n");
    ASSERT_TRUE(ReadUser(c.record));
    UserNumber = int16_t(c.record);
    if (c.change_password) CurrentUser.Password += "X";
    SaveUser();
    EXPECT_EQ(Exists("SYSOP-PASSWORD.TXT"), c.kept);
  }
}

TEST_F(UserFileTest, SaveUserWithoutACallerWritesNothing) {
  std::string before = Read("ZUN.USR");
  CurrentUser = Named("JOHN SMITH");
  SaveUser();
  EXPECT_EQ(Read("ZUN.USR"), before);
  EXPECT_EQ(CurrentUser.LastCall, "01-01-90");
  std::remove("ZUN.USR");
  SaveUser();  // not even opened
  EXPECT_FALSE(Exists("ZUN.USR"));
}

TEST_F(UserFileTest, SaveUserOnePastTheEndAppendsWithoutANameCheck) {
  CurrentUser = Named("NEW CALLER");
  UserNumber = 3;
  SaveUser();
  ASSERT_EQ(Read("ZUN.USR").size(), 3 * kUserRecordSize);
  EXPECT_EQ(DiskRecord(3).Name, "NEW CALLER");
  EXPECT_EQ(DiskRecord(3).LastCall, kToday);
  EXPECT_EQ(DiskRecord(2).Name, "JOHN SMITH");
}

// What the caller was shown, for EXPECT_EXIT to look at: a local session's text goes to
// the screen.
void ScreenToStderr() {
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int col = 1; col <= 80; ++col) line += char(ReadCell(row, col).ch);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// The refusal ends the node: it runs in a child, and the files tell what it did.
TEST_F(UserFileTest, SaveUserRefusesARecordOfAnotherCallerAndEndsTheNode) {
  std::string before = Read("ZUN.USR");
  struct Case {
    int16_t number;
    const char* why;
  } cases[] = {{2, "another name there"}, {4, "a gap before the record"}, {-3, "no record"}};
  for (const Case& c : cases) {
    std::remove("AUDIT1.TXT");
    std::remove("ZUN1.REC");
    EXPECT_EXIT(
        {
          AtProgramExit(ScreenToStderr);
          OpenActivityLog("AUDIT1.TXT");
          CurrentUser = Named("SYSOP ONE");
          UserNumber = c.number;
          SaveUser();
        },
        ::testing::ExitedWithCode(0), "ERROR: Attempted ZUN.USR Corrupt - Please tell sysop\\.")
        << c.why;
    EXPECT_EQ(Read("ZUN.USR"), before) << c.why;
    EXPECT_EQ(Read("AUDIT1.TXT"), "ERROR: Software Attempted to Corrupt ZUN.USR! - Aborting...\r\n")
        << c.why;
    EXPECT_TRUE(Exists("ZUN1.REC")) << c.why;
  }
}

TEST_F(UserFileTest, WriteNewUserKeepsTheRecordAsBuiltAndLeavesNoGap) {
  UserRecord user = Named("NEW CALLER");
  user.LastCall = "no calls";
  EXPECT_FALSE(WriteNewUser(4, user));
  EXPECT_FALSE(WriteNewUser(0, user));
  EXPECT_EQ(Read("ZUN.USR").size(), 2 * kUserRecordSize);
  EXPECT_TRUE(WriteNewUser(3, user));
  EXPECT_EQ(DiskRecord(3).Name, "NEW CALLER");
  EXPECT_EQ(DiskRecord(3).LastCall, "no calls");
}

TEST_F(UserFileTest, MissingUserFileStopsWithRunTimeError2) {
  std::remove("ZUN.USR");
  EXPECT_EXIT(ReadUser(1), ::testing::ExitedWithCode(2), "");
  UserNumber = 1;
  EXPECT_EXIT(SaveUser(), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(WriteNewUser(1, Named("A B")), ::testing::ExitedWithCode(2), "");
}

TEST_F(UserFileTest, TerminalTypeIsOption2sFirstCharacter) {
  EXPECT_EQ(TerminalType(), '|');
  SetTerminalType('C');
  EXPECT_EQ(CurrentUser.Option2, "C");
  CurrentUser.Option2 = "A*";
  EXPECT_EQ(TerminalType(), 'A');
  SetTerminalType('V');
  EXPECT_EQ(CurrentUser.Option2, "V*");  // the non-stop mark stays
}

}  // namespace
}  // namespace zun
