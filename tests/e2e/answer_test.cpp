#include <gtest/gtest.h>

#include <chrono>

#include "harness/modem_harness.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

class Answering : public ::testing::Test {
 protected:
  void SetUp() override { dir.MakeStarterBoard(1); }
  std::map<std::string, std::string> Env(const ModemBank& bank) {
    return {{"ZUN_COM1", bank.Com1()}, {"ZUN_CLOCK", "2026-12-22T10:00:00"}};
  }
  BoardDir dir;
};

TEST_F(Answering, ARingIsAnsweredAndTheLastMatchingConnectTextGivesTheSpeed) {
  // The starter board's Connect300 is "CONNECT" and Connect2400 "CONNECT 2400".
  ModemBank bank(dir.path(), 2400);
  NodeRun node(dir, {"1"}, Env(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(bank.port());
  ASSERT_TRUE(caller.connected());
  ASSERT_TRUE(node.WaitForText("Connection complete at 2400 baud.", 10000)) << node.Screen();
  EXPECT_NE(node.Row(25).find("Caller Logging in..."), std::string::npos);
}

TEST_F(Answering, AMenuScriptLineThatShowsTextBeforeACallStaysOnTheLocalScreen) {
  // The menu loads before the wait: its output has nobody on the line to reach.
  std::string menu = dir.Read("MENU1.DEF");
  dir.Write("MENU1.DEF", "*OUTL Good morning\r\n" + menu);
  ModemBank bank(dir.path(), 2400);
  NodeRun node(dir, {"1"}, Env(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls")) << node.Screen();
  TcpCaller caller(bank.port());
  ASSERT_TRUE(node.WaitForText("Connection complete at 2400 baud.", 10000)) << node.Screen();
  EXPECT_EQ(dir.Read("AUDIT1.TXT").find("Carrier Dropped"), std::string::npos);
}

TEST_F(Answering, ARingDuringTheModemSetUpIsAnsweredWhenTheSetUpEnds) {
  // The set-up takes 1.1 s; the line's next ring would come 4 s after the first.
  ModemBank bank(dir.path(), 2400);
  NodeRun node(dir, {"1"}, Env(bank));
  ASSERT_TRUE(node.WaitForText("Setting up modem"));
  auto dialled = std::chrono::steady_clock::now();
  TcpCaller caller(bank.port());
  ASSERT_TRUE(caller.connected());
  ASSERT_TRUE(node.WaitForText("Connection complete at 2400 baud.", 10000)) << node.Screen();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dialled);
  EXPECT_LT(ms.count(), 3500);
}

TEST_F(Answering, NoSecondsToWaitReportsTheCallFailedAtOnce) {
  dir.SetConfig(1, {"AnswerWait = 0"});
  ModemBank bank(dir.path());
  NodeRun node(dir, {"1"}, Env(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(bank.port());
  ASSERT_TRUE(node.WaitForText("Connection failed", 6000)) << node.Screen();
}

TEST_F(Answering, EscWithExitBusyTakesTheLineOffHook) {
  dir.SetConfig(1, {"ExitBusy = 1"});
  ModemBank bank(dir.path());
  {
    NodeRun node(dir, {"1"}, Env(bank));
    ASSERT_TRUE(node.WaitForText("Ready for calls"));
    node.Keys("\x1b");
    EXPECT_EQ(node.Wait(), 6);
  }
  EXPECT_TRUE(dir.Exists("ZUN1.OUT"));
  EXPECT_TRUE(dir.Exists("RR1.6"));
  // The modem got ATM0S0=0H1: the line is off hook, so a caller hears it busy.
  TcpCaller caller(bank.port());
  EXPECT_TRUE(caller.WaitFor("busy", 3000)) << caller.received();
}

TEST_F(Answering, ResumedRemoteCallerWithLockedSpeedShowsTheCallersSpeed) {
  dir.SetConfig(1, {"LockSpeed = 1"});
  // Record 5 does not exist, so the login stops at its local message and the status
  // line written by the resume stays on the screen.
  dir.Write("USER1.OUT", "2400\r\n5\r\nZUN1.TXT\r\nMENU1.DEF\r\n600\r\n");
  NodeRun node(dir, {"1", "/C", "/L"}, {{"ZUN_CLOCK", "2026-12-22T10:00:00"}});
  ASSERT_TRUE(node.WaitForText("Press any key to try again...")) << node.Screen();
  EXPECT_NE(node.Row(24).find("Connection complete at 2400 baud."), std::string::npos) << node.Screen();
  EXPECT_FALSE(dir.Exists("USER1.OUT"));  // read once, then deleted
  EXPECT_EQ(node.Screen().find("Version 2.0"), std::string::npos);
}

TEST_F(Answering, ResumedLocalCallerStartsALocalUserLoginWithoutTheWaitingScreen) {
  dir.Write("USER1.OUT", "0\r\n5\r\nZUN1.TXT\r\nMENU1.DEF\r\n600\r\n");
  NodeRun node(dir, {"1", "/C", "/L"}, {{"ZUN_CLOCK", "2026-12-22T10:00:00"}});
  ASSERT_TRUE(node.WaitForText("Press any key to try again...")) << node.Screen();
  EXPECT_NE(node.Row(24).find("Local user login complete..."), std::string::npos) << node.Screen();
  EXPECT_EQ(node.Screen().find("Version 2.0"), std::string::npos);
}

}  // namespace
}  // namespace zun
