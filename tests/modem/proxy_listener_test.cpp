// A listener marked :proxy behind a proxy that speaks the PROXY protocol: the header of
// a trusted proxy names the caller for the call log and the limits, the caller's own
// bytes after it arrive untouched; an untrusted peer's header is not believed, a broken
// one ends its connection only.
#include <gtest/gtest.h>

#include "harness/modem_harness.h"

namespace zun {
namespace {

using namespace std::string_literals;

TEST(ProxyListener, TrustedHeadersNameTheCallerForTheLogAndTheLimits) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--line", d.Path("b"), "--raw", "0:proxy", "--per-address", "1",
                       "--trusted-proxy", "127.0.0.1"}));
  UartPeer a, b;
  ASSERT_TRUE(a.Connect(d.Path("a")));
  ASSERT_TRUE(b.Connect(d.Path("b")));
  ASSERT_TRUE(a.Command("ATE0"));
  ASSERT_TRUE(b.Command("ATE0"));
  TcpCaller one, two, three;
  ASSERT_TRUE(one.Connect(d.raw_port));
  one.Send("PROXY TCP4 203.0.113.7 127.0.0.1 50122 23\r\n");
  ASSERT_TRUE(a.WaitFor("RING"));
  ASSERT_TRUE(a.Command("ATA", "CONNECT"));
  one.Send("PROXY is the caller's word now\r\n");  // after the header: data, untouched
  EXPECT_TRUE(a.WaitFor("PROXY is the caller's word now"));
  // Version 2, in pieces, with the caller's first bytes in the same packet as its end.
  ASSERT_TRUE(two.Connect(d.raw_port));
  const std::string v2 = "\r\n\r\n\0\r\nQUIT\n\x21\x11\x00\x0c"s + "\xc6\x33\x64\x09\x7f\x00\x00\x01\x9c\x40\x00\x17"s;
  two.Send(v2.substr(0, 7));
  usleep(100000);
  two.Send(v2.substr(7) + "hi");
  ASSERT_TRUE(b.WaitFor("RING"));
  EXPECT_TRUE(d.WaitForCalls("from 198.51.100.9:40000 connected"));
  // A second call from the first caller's address is refused: the limit counts it.
  ASSERT_TRUE(three.Connect(d.raw_port));
  three.Send("PROXY TCP4 203.0.113.7 127.0.0.1 50123 23\r\n");
  EXPECT_TRUE(three.Expect("Too many calls from your address at once"));
  std::string calls = d.Calls();
  EXPECT_NE(calls.find("from 203.0.113.7:50122 connected"), std::string::npos) << calls;
  EXPECT_NE(calls.find("from 203.0.113.7:50123 refused"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("from 127.0.0.1"), std::string::npos) << calls;
}

TEST(ProxyListener, UntrustedPeersAndBrokenHeaders) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--raw", "0:proxy", "--trusted-proxy", "10.0.0.0/8"}));
  UartPeer a;
  ASSERT_TRUE(a.Connect(d.Path("a")));
  ASSERT_TRUE(a.Command("ATE0"));
  TcpCaller spoof;
  ASSERT_TRUE(spoof.Connect(d.raw_port));  // from 127.0.0.1, which no --trusted-proxy names
  ASSERT_TRUE(a.WaitFor("RING"));
  ASSERT_TRUE(a.Command("ATA", "CONNECT"));
  spoof.Send("PROXY TCP4 203.0.113.7 127.0.0.1 50122 23\r\n");
  EXPECT_TRUE(a.WaitFor("PROXY TCP4 203.0.113.7"));  // just bytes of the caller's
  EXPECT_TRUE(d.WaitForCalls("from 127.0.0.1:"));
  EXPECT_EQ(d.Calls().find("203.0.113.7"), std::string::npos);

  ModemDaemon trusting;
  trusting.dir = TempDir();
  ASSERT_TRUE(trusting.Start({"--line", trusting.Path("a"), "--raw", "0:proxy", "--trusted-proxy", "127.0.0.1"}));
  TcpCaller broken;
  ASSERT_TRUE(broken.Connect(trusting.raw_port));
  broken.Send("GET / HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(broken.WaitClosed());
  EXPECT_TRUE(trusting.WaitForLog("no PROXY header"));
  EXPECT_EQ(trusting.Calls().find("connected"), std::string::npos);

  ProcessResult r = RunProgram({ZunBinary("zunmodem"), "--line", d.Path("x"), "--raw", "0:proxy"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("needs --trusted-proxy"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace zun
