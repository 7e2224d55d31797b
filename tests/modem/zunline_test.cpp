// zunline: a program on a caller's line, its exit code, and what a carrier drop does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "harness/modem_harness.h"

namespace zun {
namespace {

const std::string kPython = "/usr/bin/python3";

std::string Door() { return std::string(ZUN_SOURCE_DIR) + "/tests/modem/answer_door.py"; }

// zunline run in the background, its exit code collected at the end.
struct Background {
  ChildProcess process;
  void Start(const std::vector<std::string>& argv, double rate = 1) {
    process.Start(argv, ChildOptions().AddEnv("ZUN_CLOCK_RATE=" + std::to_string(rate)));
  }
  int Wait(int timeout_ms = 5000) { return process.Wait(timeout_ms); }
};

class Zunline : public ::testing::Test {
 protected:
  ModemDaemon daemon;
  std::string line;

  void SetUp() override {
    if (access(kPython.c_str(), X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    daemon.dir = TempDir();
    line = daemon.Path("l1");
    ASSERT_TRUE(daemon.Start({"--line", line + ":9600", "--raw", "0"})) << daemon.Log();
  }
  // Calls until a line rings (zunline needs a moment to raise DTR).
  bool Call(TcpCaller& caller) { return caller.Dial(daemon.raw_port); }
};

TEST_F(Zunline, ProgramAnswersEchoesEveryByteAndGetsSighupWhenTheCallerHangsUp) {
  Background zl;
  zl.Start({ZunBinary("zunline"), line, "--", kPython, Door(), "echo"});
  TcpCaller caller;
  ASSERT_TRUE(Call(caller));
  ASSERT_TRUE(caller.Expect("READY"));
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  caller.Send(all);
  EXPECT_TRUE(caller.Expect(all));
  caller.Close();
  EXPECT_EQ(zl.Wait(), 128 + SIGHUP);
}

TEST_F(Zunline, ProgramThatClosedTheLineStillGetsSighupAfterTheCallersBytes) {
  Background zl;
  zl.Start({ZunBinary("zunline"), line, "--", kPython, Door(), "deaf"});
  TcpCaller caller;
  ASSERT_TRUE(Call(caller));
  ASSERT_TRUE(caller.Expect("READY"));
  caller.Send(std::string(100000, 'x'));  // nobody reads them: they fall
  caller.Close();
  EXPECT_EQ(zl.Wait(), 128 + SIGHUP);
}

TEST_F(Zunline, ProgramDeafToHangupSignalsIsKilled) {
  Background zl;
  zl.Start({ZunBinary("zunline"), line, "--", kPython, Door(), "stubborn"}, 10);
  TcpCaller caller;
  ASSERT_TRUE(Call(caller));
  ASSERT_TRUE(caller.Expect("READY"));
  caller.Close();
  EXPECT_EQ(zl.Wait(), 128 + SIGKILL);
}

TEST_F(Zunline, CallStaysUpAfterTheProgramForTheNextOne) {
  Background zl;
  zl.Start({ZunBinary("zunline"), line, "--", kPython, Door(), "bye"});
  TcpCaller caller;
  ASSERT_TRUE(Call(caller));
  EXPECT_TRUE(caller.Expect("bye"));
  EXPECT_EQ(zl.Wait(), 0);
  UartPeer node;
  ASSERT_TRUE(node.Connect(line));
  EXPECT_TRUE(node.WaitStatus(kMsrDcdMask, true));
  caller.Send("still on");
  EXPECT_TRUE(node.WaitFor("still on"));
}

// On a UTF-8 caller's line a program's bytes are translated from CP437, unless zunline
// announces it as a transfer: then every byte passes as it is, both ways.
TEST(ZunlineTransfer, ATransferPassesEveryByteOnAUtf8CallersLine) {
  if (access(kPython.c_str(), X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  ModemDaemon daemon;
  daemon.dir = TempDir();
  std::string line = daemon.Path("l1");
  ASSERT_TRUE(daemon.Start({"--line", line + ":9600", "--raw", "0:utf8"})) << daemon.Log();
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  struct Case {
    bool transfer;
    std::string expected;
  } cases[] = {{true, all}, {false, "\xe2\x94\x80"}};  // CP437 C4h is U+2500 in UTF-8
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transfer);
    Background zl;
    std::vector<std::string> argv = {ZunBinary("zunline"), line, "--", kPython, Door(), "echo"};
    if (c.transfer) argv.insert(argv.begin() + 1, "--transfer");
    zl.Start(argv);
    TcpCaller caller;
    ASSERT_TRUE(caller.Dial(daemon.raw_port));
    ASSERT_TRUE(caller.Expect("READY"));
    caller.Send(c.transfer ? all : std::string("\xe2\x94\x80"));
    EXPECT_TRUE(caller.Expect(c.expected));
    caller.Close();
    EXPECT_EQ(zl.Wait(), 128 + SIGHUP);
  }

  // sz on the line, rz at the caller: the file arrives whole.
  if (RunProgram({"/bin/sh", "-c", "command -v sz && command -v rz"}).exit_code != 0) return;
  std::string data;
  for (int i = 0; i < 40000; ++i) data += char((i * 7919 + i / 256) & 0xFF);
  std::string source = daemon.dir + "/DATA.BIN", into = daemon.dir + "/caller";
  {
    FILE* f = std::fopen(source.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(RunProgram({"/bin/mkdir", "-p", into}).exit_code, 0);
  Background zl;
  zl.Start({ZunBinary("zunline"), "--transfer", line, "--", kPython, Door(), "sz", source});
  TcpCaller caller;
  caller.ReadExactly();  // rz finds its first bytes in the socket
  ASSERT_TRUE(caller.Dial(daemon.raw_port));
  EXPECT_EQ(RunOnCall(caller.fd(), into, {"rz", "-b", "-q"}, "rz.log", 30000).exit_code, 0);
  ProcessResult got = RunProgram({"/usr/bin/cmp", source, into + "/DATA.BIN"});
  EXPECT_EQ(got.exit_code, 0) << got.output;
  caller.Close();
  zl.Wait();
}

TEST_F(Zunline, ExitCodesAndFailures) {
  struct Case {
    std::vector<std::string> argv;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {{ZunBinary("zunline"), line, "--", "/bin/sh", "-c", "echo AT >&2; exit 7"}, 7, "AT"},
      {{ZunBinary("zunline"), line, "--", "/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM, ""},
      {{ZunBinary("zunline"), line, "--", "no-such-program-here"}, 127, "cannot run"},
      {{ZunBinary("zunline"), line, "/bin/true"}, 125, "usage"},
      {{ZunBinary("zunline"), daemon.Path("none"), "--", "/bin/true"}, 125, "cannot connect"},
  };
  for (const Case& c : cases) {
    ProcessResult r = RunProgram(c.argv);
    EXPECT_EQ(r.exit_code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST_F(Zunline, ProgramTalksToTheModemInCommandMode) {
  // The program's stdout goes to the modem: its AT command is answered on its stdin.
  ProcessResult r = RunProgram({ZunBinary("zunline"), line, "--", "/bin/sh", "-c",
                                "printf 'ATI\\r'; head -c 23 | tr -d '\\r' >&2"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find("ZUN virtual modem"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace zun
