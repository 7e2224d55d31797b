// The real zunmodem over its line sockets and TCP ports.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <csignal>
#include <thread>

#include "harness/modem_harness.h"

namespace zun {
namespace {

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += char(i);
  return s;
}

class Bank : public ::testing::Test {
 protected:
  ModemDaemon daemon;
  UartPeer uart;

  Bank() { daemon.dir = TempDir(); }
  void StartBank(std::vector<std::string> extra = {}, double rate = 1) {
    std::vector<std::string> args{"--line", daemon.Path("l1") + ":2400", "--telnet", "0", "--raw", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(daemon.Start(args, rate)) << daemon.Log();
    ASSERT_TRUE(uart.Connect(daemon.Path("l1")));
    ASSERT_TRUE(uart.WaitStatus(kMsrCtsMask | kMsrDsrMask, true));
    ASSERT_TRUE(uart.Command("ATE0"));
  }
  // A caller answered with ATA, carrier up (a telnet one rings once its client spoke).
  void Answered(TcpCaller& caller, int port) {
    ASSERT_TRUE(caller.Connect(port));
    if (port == daemon.telnet_port) caller.Send(std::string("\xff\xfc\x18", 3));  // WONT TTYPE
    ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log();
    ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
    ASSERT_TRUE(uart.WaitStatus(kMsrDcdMask, true));
  }
};

TEST_F(Bank, CommandsOverTheLineSocket) {
  StartBank();
  EXPECT_FALSE(uart.status & kMsrDcdMask);
  uart.received.clear();
  uart.Send("AT\r");
  ASSERT_TRUE(uart.WaitFor("OK\r\n"));
  EXPECT_EQ(uart.received, "");  // no echo after ATE0
  EXPECT_TRUE(uart.Command("ATZ"));
  uart.Send("AT\r");
  EXPECT_TRUE(uart.WaitFor("AT\r\r\nOK\r\n"));  // ATZ turned echo back on
  EXPECT_TRUE(uart.Command("ATE0S0=0"));
  EXPECT_TRUE(uart.Command("ATS0?", "000"));
}

TEST_F(Bank, CallRingsIsAnsweredAndCarriesEveryByteUntilDtrDrops) {
  StartBank({}, 5);
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(daemon.raw_port));
  ASSERT_TRUE(uart.WaitFor("\r\nRING\r\n"));
  ASSERT_TRUE(uart.WaitStatus(kMsrRiMask, true));
  ASSERT_TRUE(uart.WaitStatus(kMsrRiMask, false, 2000));  // the cadence: 1 s on
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  ASSERT_TRUE(uart.WaitStatus(kMsrDcdMask, true));

  const std::string all = AllBytes();
  caller.Send(all);
  EXPECT_TRUE(uart.WaitFor(all));
  uart.Send(all);
  EXPECT_TRUE(caller.Expect(all));

  uart.Control(kMcrRtsMask);  // DTR off: &D2 hangs up
  EXPECT_TRUE(caller.WaitClosed());
  EXPECT_TRUE(uart.WaitStatus(kMsrDcdMask, false));
}

TEST_F(Bank, UartSpeedCapsConnectUnlessTheLineSaysOtherwise) {
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("slow") + ":19200", "--line",
                            daemon.Path("fixed") + ":19200!", "--raw", "0"}));
  UartPeer fixed;
  ASSERT_TRUE(uart.Connect(daemon.Path("slow"), kMcrDtrMask, 2400));
  ASSERT_TRUE(fixed.Connect(daemon.Path("fixed"), kMcrDtrMask, 2400));
  ASSERT_TRUE(uart.Command("ATE0"));
  ASSERT_TRUE(fixed.Command("ATE0"));
  TcpCaller a, b;
  ASSERT_TRUE(a.Connect(daemon.raw_port));
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(b.Connect(daemon.raw_port));
  ASSERT_TRUE(fixed.WaitFor("RING"));
  EXPECT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  EXPECT_TRUE(fixed.Command("ATA", "CONNECT 19200\r\n"));
}

TEST_F(Bank, CallerHangingUpDropsCarrierWithNoCarrier) {
  StartBank();
  TcpCaller caller;
  Answered(caller, daemon.telnet_port);
  caller.Close();
  EXPECT_TRUE(uart.WaitFor("\r\nNO CARRIER\r\n"));
  EXPECT_TRUE(uart.WaitStatus(kMsrDcdMask, false));
  EXPECT_TRUE(uart.Command("AT"));
}

TEST_F(Bank, CallOutlivesItsClientAndTheNextClientCarriesOn) {
  StartBank();
  TcpCaller caller;
  Answered(caller, daemon.raw_port);
  LineClose(uart.client);  // the node ends with DTR on
  caller.Send("typed meanwhile");
  ASSERT_TRUE(daemon.WaitForLog("UART gone")) << daemon.Log();
  EXPECT_FALSE(caller.closed());

  UartPeer next;
  ASSERT_TRUE(next.Connect(daemon.Path("l1")));
  EXPECT_TRUE(next.WaitStatus(kMsrDcdMask, true));
  EXPECT_TRUE(next.WaitFor("typed meanwhile"));
  next.Send("welcome back");
  EXPECT_TRUE(caller.Expect("welcome back"));

  // The newest client wins; the one before is let go.
  UartPeer newest;
  ASSERT_TRUE(newest.Connect(daemon.Path("l1")));
  EXPECT_TRUE(next.WaitClosed());
  caller.Send("still here");
  EXPECT_TRUE(newest.WaitFor("still here"));
}

TEST_F(Bank, OffHookLineOrNoUartMakesCallersHearBusy) {
  StartBank();
  ASSERT_TRUE(uart.Command("ATH1"));
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(daemon.raw_port));
  EXPECT_TRUE(caller.Expect("busy"));
  EXPECT_TRUE(caller.WaitClosed());

  ASSERT_TRUE(uart.Command("ATH0"));
  LineClose(uart.client);  // DTR stays on, but nobody is there to answer
  ASSERT_TRUE(daemon.WaitForLog("UART gone")) << daemon.Log();
  TcpCaller nobody;
  ASSERT_TRUE(nobody.Connect(daemon.telnet_port));
  nobody.Send(std::string("\xff\xfc\x18", 3));  // WONT TTYPE: a telnet client is there
  EXPECT_TRUE(nobody.Expect("busy"));
  EXPECT_TRUE(nobody.WaitClosed());

  ASSERT_TRUE(uart.Connect(daemon.Path("l1"), kMcrRtsMask));  // DTR low
  ASSERT_TRUE(uart.Command("AT"));  // answered after the modem took the low DTR
  TcpCaller low;
  ASSERT_TRUE(low.Connect(daemon.raw_port));
  EXPECT_TRUE(low.Expect("busy"));
}

TEST_F(Bank, HuntGroupRingsTheFirstFreeLineInOrder) {
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("a"), "--line", daemon.Path("b"), "--raw", "0"}));
  UartPeer b;
  ASSERT_TRUE(uart.Connect(daemon.Path("a")));
  ASSERT_TRUE(b.Connect(daemon.Path("b")));
  ASSERT_TRUE(uart.Command("ATE0"));
  ASSERT_TRUE(b.Command("ATE0"));
  TcpCaller first, second, third;
  ASSERT_TRUE(first.Connect(daemon.raw_port));
  EXPECT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(second.Connect(daemon.raw_port));
  EXPECT_TRUE(b.WaitFor("RING"));
  ASSERT_TRUE(third.Connect(daemon.raw_port));
  EXPECT_TRUE(third.Expect("busy"));
  EXPECT_TRUE(b.Command("ATA", "CONNECT 19200"));
  second.Send("on b");
  EXPECT_TRUE(b.WaitFor("on b"));
}

TEST_F(Bank, UnansweredCallerIsToldAndLetGoAndAutoAnswerWorks) {
  StartBank({"--no-answer-rings", "2"}, 20);
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(daemon.raw_port));
  EXPECT_TRUE(uart.WaitFor("RING"));
  EXPECT_TRUE(uart.WaitFor("RING"));
  EXPECT_TRUE(caller.Expect("No answer"));
  EXPECT_TRUE(caller.WaitClosed());
  uart.Drain(100);
  EXPECT_EQ(uart.received.find("RING"), std::string::npos);  // two rings, no third

  ASSERT_TRUE(uart.Command("ATS0=2"));
  TcpCaller again;
  ASSERT_TRUE(again.Connect(daemon.raw_port));
  EXPECT_TRUE(uart.WaitFor("RING\r\n\r\nRING\r\n\r\nCONNECT 2400\r\n"));
  again.Send("hi");
  EXPECT_TRUE(uart.WaitFor("hi"));
}

TEST_F(Bank, EscapeToCommandModeHoldsCallerBytesUntilOnlineAgain) {
  StartBank({}, 10);  // guard time 1 s = 100 ms here
  TcpCaller caller;
  Answered(caller, daemon.raw_port);
  usleep(200 * 1000);  // the guard time before +++: silence is what the modem waits for
  uart.Send("+++");
  EXPECT_TRUE(caller.Expect("+++"));
  EXPECT_TRUE(uart.WaitFor("\r\nOK\r\n"));
  EXPECT_TRUE(uart.WaitStatus(kMsrDcdMask, true));
  caller.Send("held");
  uart.Drain(100);
  EXPECT_EQ(uart.received.find("held"), std::string::npos);
  ASSERT_TRUE(uart.Command("ATO", "CONNECT 2400\r\n"));
  EXPECT_TRUE(uart.WaitFor("held"));
  usleep(200 * 1000);  // the guard time again
  uart.Send("+++");
  ASSERT_TRUE(uart.WaitFor("OK"));
  ASSERT_TRUE(uart.Command("ATH0"));
  EXPECT_TRUE(caller.WaitClosed());
  EXPECT_TRUE(uart.WaitStatus(kMsrDcdMask, false));
}

TEST_F(Bank, PacingHoldsBytesToTheLineSpeeds) {
  daemon.env = {"ZUN_PACE=1"};
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1") + ":2400", "--raw", "0"}, 10));
  // A UART far faster than the call: the caller's bytes still cross it at 2400 bps.
  ASSERT_TRUE(uart.Connect(daemon.Path("l1"), kMcrDtrMask, 115200));
  ASSERT_TRUE(uart.Command("ATE0"));
  TcpCaller caller;
  Answered(caller, daemon.raw_port);
  // 240 characters at 2400 bps take a second of emulated time, 100 ms of real time.
  const std::string block(240, 'p');
  auto start = std::chrono::steady_clock::now();
  uart.Send(block);
  ASSERT_TRUE(caller.Expect(block));
  caller.Send(block);
  ASSERT_TRUE(uart.WaitFor(block));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(ms.count(), 160);
}

// A call that ends (here the node drops DTR while an upload is paced toward it) takes
// its bytes with it: after the carrier is gone no byte of it reaches the UART, and the
// next call's RING comes at once instead of behind them.
TEST_F(Bank, BytesOfACallThatEndedNeverReachTheNextCall) {
  daemon.env = {"ZUN_PACE=1"};
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1") + ":2400", "--raw", "0"}, 10));
  ASSERT_TRUE(uart.Connect(daemon.Path("l1"), kMcrDtrMask | kMcrRtsMask, 2400));
  ASSERT_TRUE(uart.Command("ATE0"));
  TcpCaller caller;
  Answered(caller, daemon.raw_port);
  caller.Send(std::string(20000, 'p'));  // 8 s at 2400 bps and ten times the clock
  ASSERT_TRUE(uart.WaitFor("pppp"));
  uart.Control(kMcrRtsMask);  // DTR off: the call ends
  ASSERT_TRUE(caller.WaitClosed());
  ASSERT_TRUE(uart.WaitStatus(kMsrDcdMask, false));
  uart.received.clear();
  uart.Control(kMcrDtrMask | kMcrRtsMask);
  daemon.WaitForCalls("ended: DTR", 5000);  // the line is free again
  TcpCaller next;
  ASSERT_TRUE(next.Connect(daemon.raw_port));
  ASSERT_TRUE(uart.WaitStatus(kMsrRiMask, true, 5000)) << daemon.Log() << daemon.Calls();
  uart.Drain(300);
  EXPECT_EQ(uart.received.find('p'), std::string::npos) << uart.received.size() << " bytes of the old call";
  EXPECT_NE(uart.received.find("RING"), std::string::npos) << uart.received.substr(0, 80);
}

// A telnet caller, seen byte by byte.
constexpr char IAC = char(255), WILL = char(251), WONT = char(252), DO = char(253),
               DONT = char(254), SB = char(250), SE = char(240);
constexpr char kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;

std::string Neg(char verb, char opt) { return std::string{IAC, verb, opt}; }

TEST_F(Bank, TelnetServerSpeaksFirstAndKeepsIacAndSubnegotiationsOutOfTheData) {
  StartBank();
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(daemon.telnet_port));
  const std::string opening = Neg(WILL, kEcho) + Neg(WILL, kSga) + Neg(WILL, kBinary) +
                              Neg(DO, kBinary) + Neg(DO, kSga) + Neg(DO, kTtype) + Neg(DO, kNaws);
  ASSERT_TRUE(caller.Expect(opening));
  caller.Send(Neg(DO, kEcho) + Neg(DO, kSga) + Neg(DO, kBinary) + Neg(WILL, kBinary) +
              Neg(WILL, kSga) + Neg(WONT, kTtype) + Neg(WONT, kNaws));
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  // Agreed options are not acknowledged again: nothing comes before the node's first byte.
  uart.Send(".");
  ASSERT_NE(caller.Find(".", 3000), std::string::npos);
  EXPECT_EQ(caller.Unread(), ".");
  caller.SkipUnread();

  // Options asked again after agreement get no answer (RFC 1143).
  caller.Send(Neg(DO, kBinary) + Neg(WILL, kBinary));
  uart.Send(std::string("\xff\x01\r\x00", 4));
  EXPECT_TRUE(caller.Expect(std::string("\xff\xff\x01\r\x00", 5)));
  EXPECT_EQ(caller.Unread(), "");

  // A subnegotiation split over two sends: the bytes before it arrive first.
  caller.Send(std::string("a\xff\xff") + "b" + std::string{IAC, SB, kTtype, 0} + "xt");
  EXPECT_TRUE(uart.WaitFor("a\xff" "b"));
  caller.Send(std::string("erm") + std::string{IAC, SE} + std::string("c\r\0d", 4));
  EXPECT_TRUE(uart.WaitFor(std::string("c\r\0d", 4)));  // binary: CR NUL kept
  EXPECT_EQ(uart.received, "");
}

TEST_F(Bank, TelnetEnterOutsideBinaryArrivesAsCr) {
  StartBank();
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(daemon.telnet_port));
  ASSERT_TRUE(caller.Expect(Neg(DO, kSga)));
  caller.Send(Neg(DO, kEcho) + Neg(DO, kSga) + Neg(DONT, kBinary) + Neg(WONT, kBinary) +
              Neg(WILL, kSga));
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  // Each send ends on a CR whose partner comes with the next one.
  caller.Send(std::string("a\r\0b\r\nc\r", 8));
  EXPECT_TRUE(uart.WaitFor("a\rb\rc"));
  caller.Send(std::string("\0d\r", 3));
  EXPECT_TRUE(uart.WaitFor("\rd"));
  caller.Send("\ne");
  EXPECT_TRUE(uart.WaitFor("\re"));
  EXPECT_EQ(uart.received, "");
  // Our bare CR goes out as CR NUL, CR LF stays.
  uart.Send("x\ry\r\nz");
  EXPECT_TRUE(caller.Expect(std::string("x\r\0y\r\nz", 7))) << testing::PrintToString(caller.Unread());
}

// logrotate moves the log away and sends SIGHUP: the call goes on, and what follows,
// the call's end among it, is in the new file, every line under its date and time.
TEST_F(Bank, SighupOpensTheLogAgainWhileACallGoesOnAndRereadsTheBoardName) {
  std::ofstream(daemon.Path("name.txt")) << "Old Name\n";
  StartBank({"--log", daemon.Path("zunmodem.log"), "--web", "0", "--board-name-file", daemon.Path("name.txt")});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GT(daemon.pid, 0);  // never a signal to a process group
  auto page = [&] {
    TcpCaller browser;
    if (!browser.Connect(daemon.web_port)) return false;
    browser.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return browser.Expect("New Name", 3000);
  };
  TcpCaller caller;
  Answered(caller, daemon.raw_port);
  ASSERT_EQ(rename(daemon.log_path.c_str(), (daemon.log_path + ".1").c_str()), 0);
  std::ofstream(daemon.Path("name.txt")) << "New Name\n";
  EXPECT_FALSE(page());
  ASSERT_EQ(kill(daemon.pid, SIGHUP), 0);
  ASSERT_TRUE(daemon.WaitForLog("log opened again (SIGHUP)"));
  EXPECT_TRUE(page());
  caller.Send("still here");
  EXPECT_TRUE(uart.WaitFor("still here"));
  uart.Send("and so am I");
  EXPECT_TRUE(caller.Expect("and so am I"));
  uart.Control(kMcrRtsMask);
  EXPECT_TRUE(caller.WaitClosed());
  std::ifstream old_log(daemon.log_path + ".1");
  std::string old_text((std::istreambuf_iterator<char>(old_log)), {});
  ASSERT_TRUE(daemon.WaitForLog("ended: DTR", 8000)) << daemon.Log() << "\nold:\n" << old_text;
  EXPECT_NE(old_text.find("rings line"), std::string::npos) << old_text;
  EXPECT_EQ(old_text.find("ended:"), std::string::npos) << old_text;
  std::istringstream lines(daemon.Log());
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.size() > 20 && line[4] == '-' && line[7] == '-' && line[13] == ':' && line[19] == ' ') << line;
  }
}

TEST_F(Bank, StopsCleanlyOnSigtermAndTakesOverAStaleSocket) {
  const std::string path = daemon.Path("stale");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(s);  // left behind, nobody listening
  ASSERT_TRUE(daemon.Start({"--line", path}));
  ProcessResult second = RunProgram({ZunBinary("zunmodem"), "--line", path});
  EXPECT_NE(second.exit_code, 0);
  EXPECT_NE(second.output.find("already served"), std::string::npos) << second.output;
  EXPECT_EQ(daemon.Stop(), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(ZunmodemOptions, BadOptionsAndSetupFailuresExitNonZeroWithAReason) {
  std::string dir = TempDir();
  std::string file = dir + "/plain";
  std::ofstream(file) << "keep me";
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  socklen_t len = sizeof a;
  getsockname(busy, reinterpret_cast<sockaddr*>(&a), &len);
  std::string busy_port = std::to_string(ntohs(a.sin_port));
  const std::string l = dir + "/l";

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no line given"},
      {{"--bogus"}, "unknown option"},
      {{"--line"}, "needs a value"},
      {{"--line", l + ":fast"}, "bad speed"},
      {{"--line", l + ":0"}, "bad speed"},
      {{"--line", l, "--line", l}, "given twice"},
      {{"--line", l, "--telnet", "70000"}, "bad port"},
      {{"--line", l, "--raw", "x:"}, "bad port"},
      {{"--line", l, "--no-answer-rings", "0"}, "bad ring count"},
      {{"--line", l, "--raw", "example.com:23"}, "not a numeric"},
      {{"--line", l, "--raw", busy_port}, "cannot listen"},
      {{"--line", dir + "/missing/l"}, "cannot listen"},
      {{"--line", file}, "not a socket"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{ZunBinary("zunmodem")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessResult r = RunProgram(argv);
    EXPECT_GT(r.exit_code, 0) << c.message;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(access(l.c_str(), F_OK), 0) << "socket left behind: " << c.message;
  }
  std::ifstream in(file);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
  ProcessResult help = RunProgram({ZunBinary("zunmodem"), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("usage: zunmodem"), std::string::npos);
  close(busy);
  RemoveTree(dir);
}

}  // namespace
}  // namespace zun
