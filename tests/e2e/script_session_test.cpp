// Scripts in whole node runs at the console: menu code 24 with its questionnaire and
// command file, a menu whose "*" line runs a script, and the new-user questionnaire and
// script at the end of registration.
#include <gtest/gtest.h>

#include <string>

#include "login_board.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

const std::string kSeparator(75, '-');
const std::string kHeader = "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n";

TEST(ScriptSession, CodeTwentyFourAndTheMenuScriptLine) {
  BoardDir dir;
  MakeLoginBoard(dir);
  AddCaller(dir, Caller("SYSOP", "SYS", 99));
  int john = AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  // Q runs POLL (code 24); S goes to SCRIPTS.DEF (code 18), whose "*" line runs a script.
  dir.Write("MENU1.DEF", kHeader + "Q         24     0  Poll" + std::string(25, ' ') + "POLL\r\n" +
                             "S         18     0  Scripts" + std::string(22, ' ') + "SCRIPTS.DEF\r\n" +
                             kLogOffSlot + "\r\n");
  dir.Write("SCRIPTS.DEF", "*RUN WELCOME.CMD\r\n" + kHeader + kLogOffSlot + "\r\n");
  dir.Write("WELCOME.CMD", "welcome\r\nOUTL Welcome to the script menu\r\n");
  dir.Write("POLL.SCP", "Favourite colour?\r\n>\r\n");
  dir.Write("POLL.CMD", "poll\r\nLET %1=!1\r\nOUT Thanks, \r\nOUTV %1\r\nOUTL\r\nLET !14=7\r\nAUD poll taken\r\n");
  NodeRun node(dir, {"1", "/L"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node) && Answer(node, "<15>", "john doe") && Reply(node, "<22>", "secret") &&
              AtMenu(node));

  ASSERT_TRUE(Reply(node, "<30>", "q"));
  ASSERT_TRUE(node.WaitForText("Favourite colour?"));
  ASSERT_TRUE(Reply(node, ">", "blue"));
  ASSERT_TRUE(node.WaitForText("Thanks, JOHN DOE")) << node.Screen();
  ASSERT_TRUE(Reply(node, "<30>", "s"));
  ASSERT_TRUE(node.WaitForText("Welcome to the script menu")) << node.Screen();
  ASSERT_TRUE(LogOff(node, "JOHN DOE"));

  EXPECT_EQ(dir.Read("POLL.ANS"), kSeparator + "\r\nJOHN DOE From: WARWICK, RI With a AMIGA\r\nblue\r\n");
  EXPECT_EQ(ReadCaller(dir, john).Option1, "7");  // changed by the script, saved at log-off
  std::string log = dir.Read("AUDIT1.TXT");
  size_t taken = log.find("poll taken\r\n");
  size_t completed = log.find("Script/Command File POLL completed.\r\n");
  EXPECT_TRUE(taken != std::string::npos && completed != std::string::npos && taken < completed) << log;
}

TEST(ScriptSession, RegistrationRunsNewUserQuestionnaireThenScript) {
  BoardDir dir;
  MakeLoginBoard(dir);
  dir.Write("NEWUSER.SCP", "Why did you call?\r\n>\r\n");
  dir.Write("NEWUSER.CMD", "new user\r\nLET %1=!1\r\nOUT Hello \r\nOUTV %1\r\nOUTL\r\nLET !3=SCRIPTED\r\n");
  NodeRun node(dir, {"1", "/L", "/Y"}, ClockAt());
  ASSERT_TRUE(StartUserLogin(node) && Reply(node, "<15>", "NEW CALLER") && Reply(node, "<16>", "y") &&
              Reply(node, "<18>", "ok") && Reply(node, ">", "agree"));
  ASSERT_TRUE(Reply(node, "What is your first AND last name?", "mary jones") &&
              Reply(node, "Where are you calling from? (City, State or Country):", "WARWICK, RI") &&
              Reply(node, "What is your voice phone number? (Format: (xxx)xxx-xxxx:", "(401)555-0000") &&
              Reply(node, "What kind of computer do you have? 20 Characters maximum:", "pc") &&
              Reply(node, "Would you like C)olor Graphics, A)scii Graphics, V)T100, or N)o Graphics:", "a") &&
              Reply(node, "What would you like your password to be? (20 Characters, Will not echo.):", "pw") &&
              Reply(node, "Re-enter your password for verification. (20 Characters, Will not echo.):", "pw") &&
              Reply(node, "Is all the above information correct? (Y/N):", "y"));
  ASSERT_TRUE(node.WaitForText("Why did you call?"));
  ASSERT_TRUE(Reply(node, ">", "curious"));
  ASSERT_TRUE(node.WaitForText("Hello MARY JONES")) << node.Screen();
  ASSERT_TRUE(node.WaitForText("Saved.")) << node.Screen();
  ASSERT_TRUE(AtMenu(node));
  ASSERT_TRUE(LogOff(node, "MARY JONES"));

  EXPECT_EQ(dir.Read("NEWUSER.ANS"), kSeparator + "\r\nMARY JONES From: WARWICK, RI With a PC\r\ncurious\r\n");
  ASSERT_EQ(RecordCount(dir), 1);
  EXPECT_EQ(ReadCaller(dir, 1).Computer, "SCRIPTED");  // registration keeps what the script set
}

}  // namespace
}  // namespace zun
