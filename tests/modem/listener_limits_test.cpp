// Limits per listener: a listener given its own (:per-address, :rate) counts its callers
// apart from the others, which keep the bank's.
#include <gtest/gtest.h>

#include "harness/modem_harness.h"
#include "modem/address_limits.h"
#include "modem/daemon.h"
#include "modem/daemon_options.h"

namespace zun {
namespace {

TEST(ListenerLimits, AListenersOwnLimitsCountItsCallersApart) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--line", d.Path("b"), "--line", d.Path("c"), "--raw",
                       "0:per-address=1", "--telnet", "0:cp437", "--per-address", "2"}));
  UartPeer a, b, c;
  for (auto [uart, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}}) {
    ASSERT_TRUE(uart->Connect(d.Path(name)));
    ASSERT_TRUE(uart->Command("ATE0"));
  }
  TcpCaller raw1, raw2, telnet1, telnet2;
  ASSERT_TRUE(raw1.Connect(d.raw_port));
  ASSERT_TRUE(a.WaitFor("RING"));
  ASSERT_TRUE(raw2.Connect(d.raw_port));  // the raw listener's one call is taken
  EXPECT_TRUE(raw2.Expect("Too many calls from your address at once"));
  // The telnet listener's limit is the bank's, and the raw call does not count in it.
  ASSERT_TRUE(telnet1.Connect(d.telnet_port));
  telnet1.Send(std::string("\xff\xfc\x18", 3));  // WONT TTYPE: telnet rings once its client spoke
  ASSERT_TRUE(b.WaitFor("RING"));
  ASSERT_TRUE(telnet2.Connect(d.telnet_port));
  telnet2.Send(std::string("\xff\xfc\x18", 3));
  EXPECT_TRUE(c.WaitFor("RING"));
  ProcessResult r = RunProgram({ZunBinary("zunmodem"), "--line", d.Path("x"), "--raw", "0:rate=many"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("bad count"), std::string::npos) << r.output;
}

// A listener's own limits count IPv6 callers by the bank's --ipv6-prefix, as the bank's do.
TEST(ListenerLimits, AListenersOwnLimitsKeepTheBanksIpv6Prefix) {
  const char* argv[] = {"zunmodem", "--line", "l1", "--raw", "0:per-address=1", "--telnet", "0",
                        "--ipv6-prefix", "128"};
  DaemonOptions options;
  std::string error;
  ASSERT_TRUE(ParseDaemonOptions(int(std::size(argv)), const_cast<char**>(argv), options, error)) << error;
  Daemon daemon;
  for (const ListenOption& opt : options.listeners) {
    Listener listener;
    listener.option = opt;
    daemon.listeners.push_back(listener);
  }
  SetAddressLimits(daemon, options);
  EXPECT_EQ(daemon.limits.v6_prefix, 128);
  for (const Listener& l : daemon.listeners) {
    if (!l.limits) continue;
    EXPECT_EQ(l.limits->per_address, 1);
    // Two addresses of one /64 are two callers at /128: each gets its one call.
    EXPECT_EQ(AdmitAddress(*l.limits, AddressKey("2001:db8::1", l.limits->v6_prefix), 0), "");
    EXPECT_EQ(AdmitAddress(*l.limits, AddressKey("2001:db8::2", l.limits->v6_prefix), 0), "");
  }
}

}  // namespace
}  // namespace zun
