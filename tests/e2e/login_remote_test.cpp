// The login of a caller on the line: zunmodem answers a TCP caller and the node takes
// the call, so what the caller receives and whether the line stays up can be checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "caller/wait_until.h"
#include "client_dialogue.h"
#include "login_board.h"
#include "harness/modem_harness.h"
#include "harness/node_harness.h"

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

// Debian's rlogin client: the name it sends is typed at the name prompt, the password
// is still asked, and the terminal type and window size reach the call log.
TEST(LoginRemote, RloginNameIsTypedAtTheNamePromptAndThePasswordIsStillAsked) {
  BoardDir dir;
  MakeLoginBoard(dir);
  AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  int port = FreePort();
  ModemBank bank(dir.path(), 2400, "cp437", {"--rlogin", "127.0.0.1:" + std::to_string(port)});
  NodeRun node(dir, {"1"}, LineEnv(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  std::string result = RunClientDialogue({"rlogin", "-l", "john doe", "-p", std::to_string(port), "127.0.0.1"},
                                         {{"expect", "<15>"}, {"expect", "john doe"}, {"expect", "<22>"},
                                          {"send", "SECRET\r"}, {"expect", "<29>MAIN BOARD<30>"}},
                                         30, 100, {{"TERM", "vt100"}});
  EXPECT_EQ(result, "ok");
  EXPECT_NE(dir.Read("AUDIT1.TXT").find("JOHN DOE from"), std::string::npos);
  // The size is in the call's end line, written as the client goes.
  WaitUntil([&] { return dir.Read("calls.log").find("ended: ") != std::string::npos; }, 3000);
  std::string calls = dir.Read("calls.log");
  EXPECT_NE(calls.find("rlogin 127.0.0.1:" + std::to_string(port) + " from 127.0.0.1:"), std::string::npos) << calls;
  EXPECT_NE(calls.find("term vt100 100x30"), std::string::npos) << calls;
}

// Telnet over TLS with a TLS telnet client (Debian's telnet-ssl) and with openssl's own
// client, on the self-signed certificate made at the modem bank's first start.
TEST(LoginRemote, TlsTelnetClientsLogIn) {
  BoardDir dir;
  MakeLoginBoard(dir);
  AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  int port = FreePort();
  ModemBank bank(dir.path(), 2400, "cp437", {"--telnets", "127.0.0.1:" + std::to_string(port)});
  const std::vector<ClientStep> login = {{"expect", "<15>"}, {"send", "JOHN DOE\r"}, {"expect", "<22>"},
                                         {"send", "SECRET\r"}, {"expect", "<29>MAIN BOARD<30>"},
                                         {"send", "G\r"}, {"eof", ""}};
  {
    NodeRun node(dir, {"1"}, LineEnv(bank));
    ASSERT_TRUE(node.WaitForText("Ready for calls"));
    EXPECT_EQ(RunClientDialogue({"telnet-ssl", "-z", "ssl", "-z", "verify=0", "127.0.0.1", std::to_string(port)}, login),
              "ok");
    EXPECT_TRUE(node.WaitForText("Last Caller: JOHN DOE")) << node.Screen();
  }
  NodeRun node(dir, {"1"}, LineEnv(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  // openssl's client speaks no telnet: like any silent telnet connection it rings a
  // line once its user has pressed a key.
  std::vector<ClientStep> steps = {{"expect", "CN = zunmodem"}, {"send", "\r"}};
  steps.insert(steps.end(), login.begin(), login.end());
  EXPECT_EQ(RunClientDialogue({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port)}, steps), "ok");
  std::string calls = dir.Read("calls.log");
  EXPECT_NE(calls.find("telnets 127.0.0.1:" + std::to_string(port) + " from 127.0.0.1:"), std::string::npos) << calls;
  EXPECT_EQ(Count(calls, "ended: DTR"), 2u) << calls;  // both logged off: the board hung up
}

// The addresses fail2ban-regex finds in a log with the shipped filter, one a line.
std::string Fail2banAddresses(const std::string& log) {
  std::string command = "fail2ban-regex -o ip '" + log + "' '" + ZUN_SOURCE_DIR + "/tools/fail2ban/zunmodem.conf' 2>&1";
  std::string output;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    pclose(p);
  }
  return output;
}

// Three wrong passwords: the node tells the modem bank, which logs the caller's address
// (in the form the shipped fail2ban filter reads) and, at the limit, blocks it.
TEST(LoginRemote, FailedLoginIsLoggedWithTheAddressAndBlocksItAtTheLimit) {
  BoardDir dir;
  MakeLoginBoard(dir);
  AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  ModemBank bank(dir.path(), 2400, "cp437", {"--login-failures", "1", "--login-block", "5"});
  NodeRun node(dir, {"1"}, LineEnv(bank));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(bank.port());
  ASSERT_TRUE(caller.Expect("<15>", 10000)) << caller.received();
  caller.Send("JOHN DOE\r");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(caller.Expect("<22>")) << caller.received();
    caller.Send("WRONG\r");
    if (i == 2) break;
    ASSERT_TRUE(caller.Expect("<15>")) << caller.received();
    caller.Send("JOHN DOE\r");
  }
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_TRUE(caller.WaitClosed());
  std::string calls;
  for (int i = 0; i < 100 && calls.find("blocked") == std::string::npos; ++i) {
    usleep(20000);
    calls = dir.Read("calls.log");
  }
  EXPECT_NE(calls.find(" from 127.0.0.1:"), std::string::npos) << calls;
  EXPECT_EQ(Count(calls, " login failed\n"), 1u) << calls;
  EXPECT_NE(calls.find("blocked for 5 minutes after 1 failed logins"), std::string::npos) << calls;
  TcpCaller again(bank.port());
  EXPECT_TRUE(again.Expect("Too many failed logins from your address")) << again.received();
  EXPECT_TRUE(again.WaitClosed());

  // fail2ban's own tester finds the one failure and its address with the shipped filter,
  // and the address of the other forms a line takes (IPv6, a terminal type).
  dir.Write("forms.log",
            "2027-01-02 21:39:07 telnet [::]:23 from 2001:db8::7:50122 term ansi 80x24 login failed\n"
            "2027-01-02 21:39:08 ssh 0.0.0.0:22 from 198.51.100.4:41000 term xterm login failed\n"
            "2027-01-02 21:39:09 raw 0.0.0.0:2300 from 198.51.100.5:41000 ended: login failed\n");
  EXPECT_EQ(Fail2banAddresses(dir.path() + "/calls.log"), "127.0.0.1\n");
  EXPECT_EQ(Fail2banAddresses(dir.path() + "/forms.log"), "2001:db8::7\n198.51.100.4\n");
}

}  // namespace
}  // namespace zun
