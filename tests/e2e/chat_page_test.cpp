// Paging and chat in whole node runs at the console: the page's sweeps in the speaker
// log and its log line when nobody answers, a page answered with a key, and F10 at the
// menu prompt; after each the caller is back at the menu.
#include <gtest/gtest.h>

#include <string>

#include "login_board.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

const std::string kF10 = "\x1b[21~";

class ChatPage : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLoginBoard(dir);
    // Prompts up to the chat's 142-144, each reading "<k>".
    std::string prompts;
    for (int k = 1; k <= 150; ++k) prompts += "<" + std::to_string(k) + ">\r\n";
    dir.Write("ZUN1.TXT", prompts);
    dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" +
                               "P         13     0  Page Sysop\r\n" + kLogOffSlot + "\r\n");
    // The sysop available, the alarm on.
    std::string state(65, '\0');
    state[1] = 1;
    state[2] = 1;
    dir.Write("ZUN1.REC", state);
    AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  }
  void Configure(int repeats, int pause_ms) {
    dir.SetConfig(1, {"ChatStart = \"08:00\"", "ChatEnd = \"22:00\"", "AlarmStart = \"08:00\"",
                      "AlarmEnd = \"22:00\"", "PageRepeats = " + std::to_string(repeats),
                      "PagePause = " + std::to_string(pause_ms), "PageSound[1] = 1000", "PageSound[2] = 1200",
                      "PageSound[3] = 100", "PageSound[4] = 5", "PageSound[5] = 1", "PageSound[6] = 10"});
  }
  std::map<std::string, std::string> Env() {
    auto env = ClockAt();
    env["ZUN_SPEAKER"] = dir.File("speaker.log");
    return env;
  }
  bool LogIn(NodeRun& node) {
    return StartUserLogin(node) && Answer(node, "<15>", "john doe") && Reply(node, "<22>", "secret") &&
           AtMenu(node);
  }
  BoardDir dir;
};

TEST_F(ChatPage, AnUnansweredPageSweepsEachCycleAndLogsItsEnd) {
  Configure(2, 100);
  NodeRun node(dir, {"1", "/L"}, Env());
  ASSERT_TRUE(LogIn(node));
  ASSERT_TRUE(Reply(node, "<30>", "P"));
  ASSERT_TRUE(Reply(node, "<75>", "y"));
  ASSERT_TRUE(node.WaitForText("<76>..")) << node.Screen();
  ASSERT_TRUE(node.WaitForText("<77>")) << node.Screen();
  // Step B: the menu prompt again.
  ASSERT_TRUE(WaitForCount(node, "<29>MAIN BOARD<30>", 2)) << node.Screen();
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));

  // One sweep of four tones per cycle, 1000 Hz up to one step past 1200 Hz.
  EXPECT_EQ(dir.Read("speaker.log"), "1000 5\n1100 5\n1200 5\n1300 5\n1000 5\n1100 5\n1200 5\n1300 5\n");
  std::string log = dir.Read("AUDIT1.TXT");
  EXPECT_NE(log.find("Sysop page to no avail at 12:0"), std::string::npos) << log;
}

TEST_F(ChatPage, ThePageAnsweredWithAKeyAndF10AtTheMenuBothChat) {
  Configure(100, 400);
  NodeRun node(dir, {"1", "/L"}, Env());
  ASSERT_TRUE(LogIn(node));
  ASSERT_TRUE(Reply(node, "<30>", "P"));
  ASSERT_TRUE(Reply(node, "<75>", "Y"));
  ASSERT_TRUE(node.WaitForText("<76>."));
  node.Keys("x");
  ASSERT_TRUE(node.WaitForText("<144>*** Sysop CHAT now active -- Please proceed. ***")) << node.Screen();
  node.Keys("hello from the sysop\r");
  ASSERT_TRUE(node.WaitForText("<142>hello from the sysop"));
  node.Keys("\x1b");
  ASSERT_TRUE(node.WaitForText("<144>*** Sysop Chat Disengaged ***")) << node.Screen();
  // After a chat the loop starts over at the menu screen and prompt.
  ASSERT_TRUE(WaitForCount(node, "<29>MAIN BOARD<30>", 1));
  ASSERT_TRUE(Reply(node, "<30>", "")) << node.Screen();

  // F10 at the menu prompt: the text typed next is the sysop's in the chat (prompt 142);
  // after ESC the menu prompt comes back.
  node.Keys(kF10 + "again\r");
  ASSERT_TRUE(node.WaitForText("<142>again")) << node.Screen();
  node.Keys("\x1b");
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));

  std::string log = dir.Read("AUDIT1.TXT");
  EXPECT_NE(log.find("Sysop chat engaged due to page.\r\nSysop Chat Completed.\r\n"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Sysop Chat Completed."), 2u) << log;
}

}  // namespace
}  // namespace zun
