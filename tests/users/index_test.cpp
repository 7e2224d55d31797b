#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "users/users.h"
#include "users_fixture.h"

namespace zun {
namespace {

using IndexTest = UsersTest;

const char kIndex[] =
    "1         SYSOP ONE\r\n"
    "12        JOHN SMITH\r\n"
    "13        JANE SMITH  \r\n"
    "14        ALICE TESTER\r\n"
    "15        alice test\r"  // a bare CR ends a line too, and a hand-edited name
    "123456789 LONG NUMBER\n"  // a bare LF as well
    "          NO NUMBER\r\n"
    "16        LAST LINE";  // no line end

TEST_F(IndexTest, FindUserTakesTheLineOfTheWholeName) {
  Write("Users.Idx", kIndex);
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"JOHN SMITH", 12},
      {"jane smith", 13},     // upper-cased, the line's trailing blanks ignored
      {"JANE SMITH   ", 13},  // the typed name's trailing blanks too
      {"ALICE TEST", 15},     // not the longer name that holds it
      {"ALICE TESTER", 14},
      {"ALICE TESTE", 0},
      {"ES", 0},              // a part of a name reaches nobody
      {"SMITH", 0},
      {"1", 0},               // nor does the number column
      {"2        JOHN SMITH", 0},
      {"  JOHN SMITH ", 12},   // and its leading ones: no lookalike with a blank before it
      {"", 0},
      {"LONG NUMBER", 12345},  // five characters read, up to the first blank
      {"NO NUMBER", 0},        // found, but the line carries no number
      {"LAST LINE", 16},
      {"NOBODY", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindUser(c.name), c.number) << c.name;
}

TEST_F(IndexTest, FindUserReadsAnIndexLongerThanOneBlock) {
  // Lines cross the block boundaries at every offset; a Ctrl-Z hides what follows it.
  std::string index;
  for (int n = 1; n <= 9000; ++n)
    index += std::to_string(n) + std::string(10 - std::to_string(n).size(), ' ') +
             "CALLER NUMBER " + std::to_string(n) + "\r\n";
  index += "9001      HIDDEN ONE\x1a" "9002      HIDDEN TWO\r\n";
  Write("Users.Idx", index);
  EXPECT_EQ(FindUser("CALLER NUMBER 1"), 1);
  EXPECT_EQ(FindUser("CALLER NUMBER 4321"), 4321);
  EXPECT_EQ(FindUser("CALLER NUMBER 9000"), 9000);
  EXPECT_EQ(FindUser("HIDDEN ONE"), 9001);  // the line before the Ctrl-Z counts
  EXPECT_EQ(FindUser("HIDDEN TWO"), 0);
}

TEST_F(IndexTest, NextUserNumberFollowsTheLastNumberedLine) {
  struct Case {
    const char* index;
    int next;
  } cases[] = {
      {"", 1},
      {"1         SYSOP ONE\r\n", 2},
      {kIndex, 17},  // the last numbered line decides, not the highest number
      {"7         A B\r\n\r\n0         C D\r\n", 8},  // 0 is no record number
      {"3         A B\r\n\x1a" "9         C D\r\n", 4},  // Ctrl-Z ends the text
  };
  for (const Case& c : cases) {
    Write("Users.Idx", c.index);
    EXPECT_EQ(NextUserNumber(), c.next) << c.index;
  }
}

TEST_F(IndexTest, AddIndexLinePadsTheNumberToTenColumns) {
  Write("Users.Idx", "1         SYSOP ONE\r\n");
  AddIndexLine(12, "JOHN DOE");
  AddIndexLine(9999, "LAST ONE");
  EXPECT_EQ(Read("Users.Idx"),
            "1         SYSOP ONE\r\n12        JOHN DOE\r\n9999      LAST ONE\r\n");
  EXPECT_EQ(FindUser("JOHN DOE"), 12);
  EXPECT_EQ(NextUserNumber(), 10000);
  EXPECT_FALSE(UserNumberFits(NextUserNumber()));
  EXPECT_TRUE(UserNumberFits(9999));
  EXPECT_FALSE(UserNumberFits(0));
}

TEST_F(IndexTest, AddIndexLineKeepsAHandEditedIndexReadable) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "5         NEW USER\r\n"},
      {"1         SYSOP ONE", "1         SYSOP ONE\r\n5         NEW USER\r\n"},
      {"1         SYSOP ONE\r\n\x1a\x1a", "1         SYSOP ONE\r\n5         NEW USER\r\n"},
      {"1         SYSOP ONE\x1a", "1         SYSOP ONE\r\n5         NEW USER\r\n"},
  };
  for (const Case& c : cases) {
    Write("Users.Idx", c.before);
    AddIndexLine(5, "NEW USER");
    EXPECT_EQ(Read("Users.Idx"), c.after);
    EXPECT_EQ(FindUser("NEW USER"), 5);
  }
}

TEST_F(IndexTest, BadNamePartsMatchAnywhereWithUnderscoreAsBlank) {
  Write("Badnames.Idx", "SYS_OP\r\n\r\nadmin\r\n");
  struct Case {
    const char* name;
    bool bad;
  } cases[] = {
      {"THE SYS OP", true},
      {"the sys op", true},
      {"JOHN ADMINSON", true},  // lower-case line, any part of the name
      {"SYSOP JONES", false},   // the underscore needs a blank
      {"JOHN DOE", false},      // the empty line rejects nothing
  };
  for (const Case& c : cases) EXPECT_EQ(IsBadName(c.name), c.bad) << c.name;
  Write("Badnames.Idx", "\r\n\r\n");
  EXPECT_FALSE(IsBadName("JOHN DOE"));
}

TEST_F(IndexTest, MissingIndexFilesStopWithRunTimeError2) {
  EXPECT_EXIT(FindUser("X"), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(NextUserNumber(), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(AddIndexLine(1, "A B"), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(IsBadName("X"), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(LockUserIndex(), ::testing::ExitedWithCode(2), "");
  EXPECT_FALSE(Exists("Users.Idx"));  // never created by an append
}

// Whether another process would find the registration lock taken.
bool LockedForOthers() {
  pid_t child = fork();
  if (child == 0) {
    int fd = open("Users.Idx", O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (fd < 0 || fcntl(fd, F_GETLK, &fl) != 0) _exit(2);
    _exit(fl.l_type == F_UNLCK ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(IndexTest, RegistrationLockSurvivesTheIndexOperations) {
  Write("Users.Idx", "1         SYSOP ONE\r\n");
  Write("Badnames.Idx", "");
  EXPECT_FALSE(LockedForOthers());
  LockUserIndex();
  EXPECT_TRUE(LockedForOthers());
  // Each of these reads or writes Users.Idx; closing a handle of its own would drop
  // the lock.
  int number = NextUserNumber();
  EXPECT_EQ(FindUser("NEW USER"), 0);
  EXPECT_FALSE(IsBadName("NEW USER"));
  AddIndexLine(number, "NEW USER");
  EXPECT_TRUE(LockedForOthers());
  EXPECT_EQ(FindUser("NEW USER"), 2);
  UnlockUserIndex();
  EXPECT_FALSE(LockedForOthers());
  EXPECT_EQ(Read("Users.Idx"), "1         SYSOP ONE\r\n2         NEW USER\r\n");
}

}  // namespace
}  // namespace zun
