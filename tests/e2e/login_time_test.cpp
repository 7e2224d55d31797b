// The day's minutes at login: a resumed caller's time away, and a new day's allowance.
#include <gtest/gtest.h>

#include "login_board.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

TEST(LoginTime, ResumedCallerLosesTheMinutesAwayAcrossMidnight) {
  BoardDir dir;
  MakeLoginBoard(dir);
  AddCaller(dir, Caller("SYSOP", "SYS", 99));
  UserRecord u = Caller("JOHN DOE", "SECRET", 20, kToday);
  u.TimeLeft = 50;
  int number = AddCaller(dir, u);
  // Left for a door at 23:50 (minute 1430), back at 00:10: 20 minutes away.
  dir.Write("USER1.OUT", "0\r\n" + std::to_string(number) + "\r\nZUN1.TXT\r\nMENU1.DEF\r\n1430\r\n");
  NodeRun node(dir, {"1", "/L", "/C"}, ClockAt("1990-01-02T00:10:00"));
  ASSERT_TRUE(AtMenu(node));
  EXPECT_NE(node.Screen().find(MenuPrompt(30)), std::string::npos) << node.Screen();
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  EXPECT_EQ(ReadCaller(dir, number).Calls, u.Calls + 1);  // a resumed session counts as another call
  EXPECT_FALSE(dir.Exists("USER1.OUT"));
  // The resume spoke for that login only: the next caller is asked for a name.
  ASSERT_TRUE(StartUserLogin(node));
  EXPECT_TRUE(node.WaitForText("<15>")) << node.Screen();
}

// The caller used up yesterday's time; today the allowance starts again (a caller with
// no time left today is refused: see the LoginRefusal cases).
TEST(LoginTime, NewDayGivesTenMinutesOrTheLevelAllowance) {
  struct Case {
    const char* what;
    bool level_step;
    int16_t minutes;
  } cases[] = {{"no login steps", false, 10}, {"level file step", true, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardDir dir;
    MakeLoginBoard(dir);
    dir.Write("TEXT/20.LEV", "60\r\n");
    if (c.level_step) dir.SetConfig(1, {"LoginStep[1] = \"F\"", "LoginStepWhen[1] = \"N\""});
    UserRecord u = Caller("JOHN DOE", "SECRET", 20, kYesterday);
    u.TimeLeft = 0;
    AddCaller(dir, u);
    NodeRun node(dir, {"1", "/L"}, ClockAt());
    ASSERT_TRUE(StartUserLogin(node));
    ASSERT_TRUE(Answer(node, "<15>", "JOHN DOE"));
    ASSERT_TRUE(Answer(node, "<22>", "SECRET"));
    ASSERT_TRUE(AtMenu(node));
    EXPECT_NE(node.Screen().find(MenuPrompt(c.minutes)), std::string::npos) << node.Screen();
  }
}

}  // namespace
}  // namespace zun
