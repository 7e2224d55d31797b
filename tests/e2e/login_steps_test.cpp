// The sysop's login steps through whole node runs at the console. A last step B (pause)
// holds the session on the screen where a test has to look at what the steps showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "login_board.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

std::vector<std::string> Steps(const std::vector<std::pair<std::string, std::string>>& steps) {
  std::vector<std::string> settings;
  for (size_t k = 0; k < steps.size(); ++k) {
    std::string n = std::to_string(k + 1);
    settings.push_back("LoginStep[" + n + "] = \"" + steps[k].first + "\"");
    settings.push_back("LoginStepWhen[" + n + "] = \"" + steps[k].second + "\"");
  }
  return settings;
}

class LoginSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLoginBoard(dir);
    AddCaller(dir, Caller("SYSOP", "SYS", 99));
    UserRecord u = Caller("JOHN DOE", "SECRET", 20);
    u.UploadKB = 1536.2;
    u.DownloadKB = 99.7;
    john = AddCaller(dir, u);
  }
  // Name and password at the console; front_end answers the "L2R" handshake first.
  void LogIn(NodeRun& node, bool front_end = false) {
    ASSERT_TRUE(StartUserLogin(node));
    if (front_end) {
      ASSERT_TRUE(Reply(node, "<15>", "L2R"));
      ASSERT_TRUE(Reply(node, "OK OK OK", "JOHN DOE"));
      ASSERT_TRUE(node.WaitForText("Awaiting password verification."));  // no prompt 22
      node.Keys("SECRET\r");
    } else {
      ASSERT_TRUE(Reply(node, "<15>", "JOHN DOE"));
      ASSERT_TRUE(Reply(node, "<22>", "SECRET"));
    }
  }
  BoardDir dir;
  int john = 0;
};

TEST_F(LoginSteps, LevelFileSetsTheFirstCallOfTheDayOnly) {
  dir.Write("TEXT/20.LEV", "60\r\nLevel twenty: one hour a day.\r\n");
  dir.SetConfig(1, Steps({{"F", "Y"}, {"B", "N"}}));
  {
    NodeRun node(dir, {"1", "/L"}, ClockAt());
    LogIn(node);
    ASSERT_TRUE(node.WaitForText("<1>"));
    EXPECT_NE(node.Screen().find("Level twenty: one hour a day."), std::string::npos) << node.Screen();
    node.Keys(" ");
    ASSERT_TRUE(AtMenu(node));
    EXPECT_NE(node.Screen().find(MenuPrompt(60)), std::string::npos) << node.Screen();
    ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  }
  UserRecord u = ReadCaller(dir, john);
  EXPECT_EQ(u.LastCall, kToday);
  u.TimeLeft = 42;  // what the first call left
  WriteCaller(dir, john, u);
  {
    NodeRun node(dir, {"1", "/L"}, ClockAt("1990-01-02T15:00:00"));
    LogIn(node);
    ASSERT_TRUE(node.WaitForText("<1>"));
    EXPECT_EQ(node.Screen().find("Level twenty"), std::string::npos) << node.Screen();
    node.Keys(" ");
    ASSERT_TRUE(AtMenu(node));
    EXPECT_NE(node.Screen().find(MenuPrompt(42)), std::string::npos) << node.Screen();
    ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  }
}

TEST_F(LoginSteps, PauseWithConditionXStopsANoviceOnly) {
  dir.SetConfig(1, Steps({{"B", "X"}}));
  for (uint8_t help : {uint8_t(3), uint8_t(1)}) {
    SCOPED_TRACE(int(help));
    UserRecord u = ReadCaller(dir, john);
    u.HelpLev = help;
    WriteCaller(dir, john, u);
    NodeRun node(dir, {"1", "/L"}, ClockAt());
    LogIn(node);
    if (help == 3) {
      ASSERT_TRUE(node.WaitForText("<1>"));
      EXPECT_TRUE(node.Running());
      node.Keys(" ");
    }
    EXPECT_TRUE(LogOff(node, "JOHN DOE"));
    EXPECT_EQ(Count(node.Screen(), "<1>"), 0u);
  }
}

TEST_F(LoginSteps, MessageFileAndSkippedLineNeedNoCondition) {
  std::filesystem::create_directory(dir.File("UTEXT"));  // at the root of the current drive
  dir.Write("UTEXT/2.MES", "FIRST LINE\r\nSECOND LINE\r\n");
  dir.Write("TEXT/Welc.2", "WELCOME TWO\r\n");
  dir.SetConfig(1, Steps({{"S", ""}, {"I", ""}, {"D", "N"}, {"D", "Q"}, {"B", "N"}}));
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  LogIn(node);
  ASSERT_TRUE(node.WaitForText("<1>"));
  std::string screen = node.Screen();
  EXPECT_NE(screen.find("Unumber: 2|"), std::string::npos) << screen;
  EXPECT_NE(screen.find("SECOND LINE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("FIRST LINE"), std::string::npos) << screen;
  EXPECT_EQ(Count(screen, "WELCOME TWO"), 1u) << screen;  // condition Q never runs
  node.Keys(" ");
}

TEST_F(LoginSteps, StatusSectionShowsThePromptsAndValues) {
  dir.SetConfig(1, Steps({{"H", "N"}, {"B", "N"}}));
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  LogIn(node);
  ASSERT_TRUE(node.WaitForText("<1>"));
  const char* lines[] = {"<5> 06-01-89", "<6> 01-01-90", "<7> 5",    "<8> 20",     "<9> 0",
                         "<10> 0",       "<11> 1536",    "<12> 100", "<13> Expert", "<14> 00-00-00"};
  for (const char* line : lines) EXPECT_EQ(RowStartingWith(node, line), line) << node.Screen();
  node.Keys(" ");
}

TEST_F(LoginSteps, FrontEndGetsMarkedSectionsAndAFourteenLineStatus) {
  dir.SetConfig(1, Steps({{"G", "N"}, {"H", "N"}, {"B", "N"}}));
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  LogIn(node, true);
  ASSERT_TRUE(node.WaitForText("<1>")) << node.Screen();
  std::vector<std::string> rows;
  for (int row = 1; row <= 23; ++row) rows.push_back(TrimRight(node.Row(row)));
  auto mail = std::find(rows.begin(), rows.end(), "MAIL MAIL MAIL");
  ASSERT_NE(mail, rows.end()) << node.Screen();
  // The mail section holds base 0's summary: its name, and no new mail in it.
  EXPECT_EQ(*(mail + 1), "<93> MAIN BOARD");
  EXPECT_EQ(*(mail + 2), "<107>");
  EXPECT_EQ(*(mail + 3), "END END END");
  std::vector<std::string> status(mail + 4, mail + 18);
  std::vector<std::string> expected = {"STATUS STATUS STATUS", "JOHN DOE", "WARWICK, RI", "06-01-89", "01-01-90",
                                       "5", "20", "0", "0", "1536", "100", "Expert", "00-00-00", "END END END"};
  EXPECT_EQ(status, expected) << node.Screen();
  EXPECT_EQ(*(mail + 18), "<1>");
  node.Keys(" ");
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  EXPECT_EQ(ReadCaller(dir, john).CurrentBase, "A");  // the mail step's base
}

}  // namespace
}  // namespace zun
