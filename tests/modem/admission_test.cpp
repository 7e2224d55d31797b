// The one way in, through the real zunmodem: refusals told and ended alike and capped
// per address, IPv6 callers and IPv4 callers on an IPv6 listener, and the character
// set of a call whose bytes come before its terminal type.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "caller/wait_until.h"
#include "harness/modem_harness.h"

namespace zun {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Callers that never hang up on their refusal: four are told why, the rest of the
// flood is closed unanswered, and every refused call has its end in the log.
TEST(Admission, RefusalsPendingForOneAddressAreCapped) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--raw", "0", "--per-address", "1"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  TcpCaller on;
  ASSERT_TRUE(on.Connect(d.raw_port));
  ASSERT_TRUE(uart.WaitFor("RING"));
  TcpCaller flood[6];
  for (TcpCaller& c : flood) ASSERT_TRUE(c.Connect(d.raw_port));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(flood[i].Expect("Too many calls from your address at once")) << i;
  for (int i = 4; i < 6; ++i) {
    EXPECT_TRUE(flood[i].WaitClosed(1000)) << i;
    EXPECT_EQ(flood[i].received(), "") << i;
  }
  // The told ones are let go after the linger time though they never hang up.
  WaitUntil([&] { return Count(d.Calls(), "ended: refused") >= 6; }, 6000);
  const std::string calls = d.Calls();
  EXPECT_EQ(Count(calls, "refused: Too many calls"), 6u) << calls;
  EXPECT_EQ(Count(calls, "ended: refused"), 6u) << calls;
  EXPECT_FALSE(on.closed());
}

// A dual-stack listener: an IPv6 caller is itself, an IPv4 caller is shown and
// counted as its IPv4 address, so the two are two hosts under a limit of one each.
TEST(Admission, Ipv6CallersAndIpv4CallersOnAnIpv6Listener) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--line", d.Path("b"), "--raw", "[::]:0", "--per-address", "1"}))
      << d.Log();
  UartPeer a, b;
  ASSERT_TRUE(a.Connect(d.Path("a")));
  ASSERT_TRUE(b.Connect(d.Path("b")));
  ASSERT_TRUE(a.Command("ATE0"));
  ASSERT_TRUE(b.Command("ATE0"));
  TcpCaller v4, v6, mapped;
  ASSERT_TRUE(v4.Connect("127.0.0.1", d.raw_port));
  ASSERT_TRUE(a.WaitFor("RING"));
  ASSERT_TRUE(v6.Connect("::1", d.raw_port));
  ASSERT_TRUE(b.WaitFor("RING"));
  ASSERT_TRUE(b.Command("ATA", "CONNECT"));
  v6.Send("over six");
  EXPECT_TRUE(b.WaitFor("over six"));
  ASSERT_TRUE(mapped.Connect("::ffff:127.0.0.1", d.raw_port));  // the IPv4 host again
  EXPECT_TRUE(mapped.Expect("Too many calls from your address at once"));
  const std::string calls = d.Calls();
  EXPECT_NE(calls.find("from 127.0.0.1:"), std::string::npos) << calls;
  EXPECT_NE(calls.find("from ::1:"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("ffff"), std::string::npos) << calls;
}

// Half-open web requests from one address fill only that address's share of the
// listener; a browser elsewhere is served, and a closed request gives its place back.
TEST(Admission, OneAddressCannotFillTheWebListener) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--web", "[::]:0", "--connections-per-address", "4"})) << d.Log();
  const std::string request = "GET /xterm.css HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  TcpCaller slow[4];
  for (TcpCaller& c : slow) {
    ASSERT_TRUE(c.Connect("127.0.0.1", d.web_port));
    c.Send("GET / HTTP/1.1\r\n");  // never finished
  }
  TcpCaller fifth;
  ASSERT_TRUE(fifth.Connect("127.0.0.1", d.web_port));
  fifth.Send(request);
  EXPECT_TRUE(fifth.WaitClosed(2000));
  EXPECT_EQ(fifth.received(), "");
  TcpCaller other;
  ASSERT_TRUE(other.Connect("::1", d.web_port));
  other.Send(request);
  EXPECT_TRUE(other.Expect("HTTP/1.1 200 OK"));
  EXPECT_TRUE(d.WaitForLog("holds its most connections from one address (127.0.0.1)")) << d.Log();
  for (TcpCaller& c : slow) c.Close();
  bool served = false;
  for (int i = 0; i < 50 && !served; ++i) {  // the closes reach the web server's loop
    TcpCaller again;
    ASSERT_TRUE(again.Connect("127.0.0.1", d.web_port));
    again.Send(request);
    served = again.Expect("HTTP/1.1 200 OK", 500);
  }
  EXPECT_TRUE(served);
}

// With its descriptors all used, zunmodem turns callers away without spinning, says so
// once, and takes callers again when some leave.
TEST(Admission, AtTheDescriptorLimitCallersWaitAndTheLoopRests) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--raw", "0"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  size_t open_now = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(d.pid) + "/fd")) {
    (void)entry;
    ++open_now;
  }
  rlimit limit{};
  ASSERT_EQ(prlimit(d.pid, RLIMIT_NOFILE, nullptr, &limit), 0);
  rlimit tight{rlim_t(open_now + 1), limit.rlim_max};
  ASSERT_EQ(prlimit(d.pid, RLIMIT_NOFILE, &tight, nullptr), 0);
  std::vector<std::unique_ptr<TcpCaller>> callers;
  for (int i = 0; i < 8; ++i) {
    callers.push_back(std::make_unique<TcpCaller>());
    ASSERT_TRUE(callers.back()->Connect(d.raw_port));
  }
  ASSERT_TRUE(d.WaitForLog("at the limit of open descriptors")) << d.Log();
  // The backlog waits; the loop does not spin on it.
  auto cpu = [&] {
    std::ifstream stat("/proc/" + std::to_string(d.pid) + "/stat");
    std::string field;
    for (int i = 0; i < 13 && stat >> field;) ++i;
    long utime = 0, stime = 0;
    stat >> utime >> stime;
    return utime + stime;
  };
  long before = cpu();
  usleep(1000000);
  EXPECT_LT(cpu() - before, sysconf(_SC_CLK_TCK) / 4) << "more than a quarter of a core";
  EXPECT_EQ(Count(d.Log(), "at the limit of open descriptors"), 1u) << d.Log();
  callers.clear();  // they leave: the next caller is taken
  ASSERT_EQ(prlimit(d.pid, RLIMIT_NOFILE, &limit, nullptr), 0);
  bool rang = false;
  for (int i = 0; i < 20 && !rang; ++i) {
    TcpCaller next;
    ASSERT_TRUE(next.Connect(d.raw_port));
    rang = uart.WaitFor("RING", 300);
  }
  EXPECT_TRUE(rang) << d.Log();
}

// A telnet client types before it has answered for its terminal type: the call waits
// for the answer instead of settling on CP437, so an xterm gets UTF-8 both ways.
TEST(Admission, BytesBeforeTheTerminalTypeDoNotChooseTheCharacterSet) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnet", "0"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  ASSERT_TRUE(uart.Command("ATS0=1"));
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(d.telnet_port));
  const std::string IAC = "\xff", WILL = "\xfb", DO = "\xfd", SB = "\xfa", SE = "\xf0";
  const std::string kTtype = "\x18", kBinary = std::string(1, '\0');
  ASSERT_TRUE(caller.Expect(IAC + DO + kTtype));
  // It agrees to binary (so the bytes are plain) and says it will send its type.
  caller.Send(IAC + WILL + kBinary + IAC + DO + kBinary + IAC + WILL + kTtype);
  ASSERT_TRUE(uart.WaitFor("CONNECT"));
  caller.Send("\xc3\xa9");  // é, typed before the type is told
  usleep(300000);
  caller.Send(IAC + SB + kTtype + std::string(1, '\0') + "xterm-256color" + IAC + SE);
  EXPECT_TRUE(uart.WaitFor("\x82"));  // é in CP437
  uart.Send("\xb0");
  EXPECT_TRUE(caller.WaitFor("\xe2\x96\x91")) << caller.received();  // ░ in UTF-8
}

}  // namespace
}  // namespace zun
