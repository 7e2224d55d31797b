// The menus in whole node runs at the console: the menu loaded before each call, the
// log-off back to the waiting screen, and the node's ends on missing menu files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "login_board.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

std::string MenuFile(const std::string& extra_lines) {
  return "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" + extra_lines + kLogOffSlot + "\r\n";
}

class MenuSession : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLoginBoard(dir);
    AddCaller(dir, Caller("SYSOP", "SYS", 99));
    john = AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  }
  bool LogIn(NodeRun& node) {
    return StartUserLogin(node) && Answer(node, "<15>", "john doe") && Reply(node, "<22>", "secret") &&
           AtMenu(node);
  }
  BoardDir dir;
  int john = 0;
};

TEST_F(MenuSession, LogOffSavesAndTheNextCallGetsTheMenuAsEditedMeanwhile) {
  dir.Write("MENU1.DEF", MenuFile("X          9     0  Short/Full Menus\r\n"));
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(LogIn(node));
  ASSERT_TRUE(Reply(node, "<30>", "x"));
  ASSERT_TRUE(node.WaitForText("Short/Full Menus"));
  // The sysop edits the menu during the call: the new command counts from the next call.
  dir.Write("MENU1.DEF", MenuFile("N          9     0  New Toggle\r\n"));
  ASSERT_TRUE(Reply(node, "<30>", "N"));
  ASSERT_TRUE(node.WaitForText("<35>"));
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));

  UserRecord saved = ReadCaller(dir, john);
  EXPECT_EQ(saved.HelpLev, 3);  // code 9 turned the expert into a novice
  std::string log = dir.Read("AUDIT1.TXT");
  EXPECT_NE(log.find("Normal logoff at 12:0"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(" on ") + kToday + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(dir.Read("ZUN1.REC").size(), 65u);

  ASSERT_TRUE(LogIn(node));
  ASSERT_TRUE(Reply(node, "<30>", "N"));
  ASSERT_TRUE(node.WaitForText("New Toggle"));
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));
  EXPECT_EQ(ReadCaller(dir, john).HelpLev, 1);
}

TEST_F(MenuSession, MissingMenuFileEndsTheNodeBeforeTheWait) {
  std::remove(dir.File("MENU1.DEF").c_str());
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_NE(node.Screen().find("% Error : MENU1.DEF file missing."), std::string::npos) << node.Screen();
  EXPECT_FALSE(dir.Exists("RR1.6"));
}

TEST_F(MenuSession, MenuArgumentNamingAMissingFileEndsTheNodeWithTheCallersRecordSaved) {
  dir.Write("MENU1.DEF", MenuFile("B         18     0  Bulletins                    BULLETIN.GO\r\n"
                                  "X          9     0  Short/Full Menus\r\n"));
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(LogIn(node));
  ASSERT_TRUE(Reply(node, "<30>", "x"));
  ASSERT_TRUE(node.WaitForText("Short/Full Menus"));
  ASSERT_TRUE(Reply(node, "<30>", "B"));
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_NE(node.Screen().find("% Error : BULLETIN.GO file missing."), std::string::npos) << node.Screen();
  EXPECT_NE(dir.Read("AUDIT1.TXT").find("Switched to menu: BULLETIN.GO\r\n"), std::string::npos);
  EXPECT_EQ(ReadCaller(dir, john).HelpLev, 3);  // what the call changed is kept
}

TEST_F(MenuSession, GlobalCommandsJoinEveryMenuAndAMissingGlobalFileDoesNotStopTheNode) {
  {
    // Before the first call nobody is on the line: the node waits all the same (the
    // waiting screen covers the message), and the menu works without the global lines.
    NodeRun without(dir, {"1", "/L", "/G"}, ClockAt());
    ASSERT_TRUE(LogIn(without));
    ASSERT_TRUE(Reply(without, "<30>", "W"));
    ASSERT_TRUE(without.WaitForText("<35>"));
    ASSERT_TRUE(LogOff(without, "JOHN DOE"));
  }

  dir.Write("GLOBAL.DEF", "W         30     0  Who Is On Line\r\n");
  NodeRun node(dir, {"1", "/L", "/G"}, ClockAt());
  ASSERT_TRUE(LogIn(node));
  ASSERT_TRUE(Reply(node, "<30>", "W"));
  ASSERT_TRUE(node.WaitForText("Who Is On Line"));
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));
}

}  // namespace
}  // namespace zun
