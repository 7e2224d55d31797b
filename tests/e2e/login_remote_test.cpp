// The login of a caller on the line: zunmodem answers a TCP caller and the node takes
// the call, so what the caller receives and whether the line stays up can be checked.
#include <gtest/gtest.h>

#include "login_board.h"
#include "modem_harness.h"
#include "node_harness.h"

namespace zun {
namespace {

using namespace login_test;

std::map<std::string, std::string> LineEnv(const ModemBank& bank) {
  std::map<std::string, std::string> env = ClockAt();
  env["ZUN_COM1"] = bank.Com1();
  return env;
}

TEST(LoginRemote, InbatCodeEndsTheNodeWithTheCallerStillOnLine) {
  BoardDir dir;
  MakeLoginBoard(dir);
  dir.SetConfig(1, {"InbatCode1 = \"DOORS\""});
  ModemBank bank(dir.path(), 2400);
  NodeRun node(dir, {"1"}, LineEnv(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(bank.port());
  ASSERT_TRUE(caller.WaitFor("<15>", 10000)) << caller.received();
  caller.Send("Doors\r");
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_EQ(dir.Read("INBAT1.DAT"), "COM1\r\n2400 BAUD,N,8,1\r\n");
  EXPECT_FALSE(caller.WaitClosed(1000));  // DTR kept: the call is there for INBAT1
}

TEST(LoginRemote, TooSlowACallerIsShownTheTextAndHungUp) {
  BoardDir dir;
  MakeLoginBoard(dir);
  dir.SetConfig(1, {"MinLogonSpeed = 9600"});
  dir.Write("TEXT/300.TXT", "Please call back at 9600 bps or faster.\r\n");
  ModemBank bank(dir.path(), 2400);
  NodeRun node(dir, {"1"}, LineEnv(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(bank.port());
  ASSERT_TRUE(caller.WaitFor("<15>", 10000)) << caller.received();
  caller.Send("ANYONE\r");
  EXPECT_EQ(node.Wait(), 1);
  EXPECT_TRUE(caller.WaitFor("Please call back at 9600 bps or faster.\r\n")) << caller.received();
  EXPECT_TRUE(caller.WaitClosed());
  EXPECT_NE(dir.Read("AUDIT1.TXT").find("User logged off before login - Connection too slow.\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zun
