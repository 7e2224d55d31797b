// zunmodem as the board's front door: limits per caller address, the hunt group right
// after a drop, connections that never negotiate, the call log, and the transfer
// switch of a UTF-8 caller's translation.
#include <gtest/gtest.h>
#include <libssh/libssh.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <random>

#include "caller/wait_until.h"
#include "harness/modem_harness.h"

namespace zun {
namespace {

constexpr uint8_t kUp = kMcrDtrMask | kMcrRtsMask;

TEST(FrontDoor, ThirdCallFromOneAddressIsRefusedWhileTwoAreOn) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--line", d.Path("b"), "--line", d.Path("c"),
                       "--raw", "0", "--per-address", "2"}));
  UartPeer a, b, c;
  ASSERT_TRUE(a.Connect(d.Path("a")));
  ASSERT_TRUE(b.Connect(d.Path("b")));
  ASSERT_TRUE(c.Connect(d.Path("c")));
  for (UartPeer* u : {&a, &b, &c}) ASSERT_TRUE(u->Command("ATE0"));  // DTR is up by now
  TcpCaller first, second, third, fourth;
  ASSERT_TRUE(first.Connect(d.raw_port));
  ASSERT_TRUE(a.WaitFor("RING"));
  ASSERT_TRUE(second.Connect(d.raw_port));
  ASSERT_TRUE(b.WaitFor("RING"));
  ASSERT_TRUE(third.Connect(d.raw_port));
  EXPECT_TRUE(third.Expect("Too many calls from your address at once"));
  EXPECT_TRUE(third.WaitClosed());
  c.Drain(200);
  EXPECT_EQ(c.received.find("RING"), std::string::npos);
  EXPECT_TRUE(d.WaitForCalls("refused: Too many calls"));

  first.Close();  // one hangs up: the address may call again
  ASSERT_TRUE(d.WaitForCalls("ended: caller left"));
  ASSERT_TRUE(fourth.Connect(d.raw_port));
  EXPECT_TRUE(a.WaitFor("RING") || c.WaitFor("RING"));
}

// A call the board hung up is over at once: while its connection still says its last
// words (a client that does not close at our end) it holds no place in its address's
// limit, so the caller can call again at once.
TEST(FrontDoor, ACallHungUpGivesBackItsPlaceAtOnce) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--raw", "0", "--per-address", "1"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  TcpCaller first, again;
  ASSERT_TRUE(first.Connect(d.raw_port));
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(uart.Command("ATA", "CONNECT"));
  uart.Control(kMcrRtsMask);  // the node hangs up; the first caller's client reads nothing
  ASSERT_TRUE(uart.WaitFor("NO CARRIER"));
  uart.Control(kUp);
  ASSERT_TRUE(uart.WaitStatus(kMsrDcdMask, false));
  ASSERT_TRUE(again.Connect(d.raw_port));
  EXPECT_TRUE(uart.WaitFor("RING", 1000)) << d.Calls();
  again.Drain(100);
  EXPECT_EQ(again.Unread().find("Too many"), std::string::npos);
}

TEST(FrontDoor, EleventhAttemptInAMinuteIsRefused) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--raw", "0", "--rate", "10"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  for (int i = 0; i < 10; ++i) {
    TcpCaller caller;
    ASSERT_TRUE(caller.Connect(d.raw_port));
    caller.Drain(30);
    EXPECT_EQ(caller.Unread().find("Too many"), std::string::npos) << i;
  }
  TcpCaller eleventh;
  ASSERT_TRUE(eleventh.Connect(d.raw_port));
  EXPECT_TRUE(eleventh.Expect("Too many calls from your address in the last minute"));
  EXPECT_TRUE(eleventh.WaitClosed());
}

// A caller drops and the next one calls at once: it must ring another line, not the
// one whose node is still hanging up.
TEST(FrontDoor, CallRightAfterADropGoesToAnotherLine) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--line", d.Path("b"), "--raw", "0"}));
  UartPeer a, b;
  ASSERT_TRUE(a.Connect(d.Path("a")));
  ASSERT_TRUE(b.Connect(d.Path("b")));
  ASSERT_TRUE(a.Command("ATE0"));
  ASSERT_TRUE(b.Command("ATE0"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TcpCaller first;
    ASSERT_TRUE(first.Connect(d.raw_port));
    ASSERT_TRUE(a.WaitFor("RING"));
    ASSERT_TRUE(a.Command("ATA", "CONNECT"));
    first.Close();
    TcpCaller next;  // no gap
    ASSERT_TRUE(next.Connect(d.raw_port));
    ASSERT_TRUE(b.WaitFor("RING")) << d.Log();
    EXPECT_TRUE(a.WaitFor("NO CARRIER"));
    a.Drain(100);
    EXPECT_EQ(a.received.find("RING"), std::string::npos);
    ASSERT_TRUE(b.Command("ATA", "CONNECT"));
    next.Send("still here");
    EXPECT_TRUE(b.WaitFor("still here"));
    EXPECT_FALSE(next.closed());
    // Line a's node finishes its hang-up: DTR down and up again. b's caller leaves.
    a.Control(kMcrRtsMask);
    a.Control(kUp);
    next.Close();
    ASSERT_TRUE(b.WaitFor("NO CARRIER"));
    b.Control(kMcrRtsMask);
    b.Control(kUp);
    a.received.clear();
  }
}

// A stopped node's line lets a call ring out: the next calls go to the other line
// until that node says something again.
TEST(FrontDoor, ALineThatLetACallRingOutIsPassedOverUntilItsNodeShowsLife) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("a"), "--line", d.Path("b"), "--raw", "0", "--no-answer-rings", "1"}, 20));
  UartPeer a, b;
  ASSERT_TRUE(a.Connect(d.Path("a")));
  ASSERT_TRUE(b.Connect(d.Path("b")));
  ASSERT_TRUE(a.Command("ATE0"));
  ASSERT_TRUE(b.Command("ATE0"));
  TcpCaller first;
  ASSERT_TRUE(first.Connect(d.raw_port));
  ASSERT_TRUE(a.WaitFor("RING"));
  ASSERT_TRUE(first.Expect("No answer"));
  TcpCaller next;  // a is free, and passed over
  ASSERT_TRUE(next.Connect(d.raw_port));
  ASSERT_TRUE(b.WaitFor("RING"));
  ASSERT_TRUE(b.Command("ATA", "CONNECT"));
  TcpCaller third;  // b is busy: no line but the silent one, which is not rung
  ASSERT_TRUE(third.Connect(d.raw_port));
  EXPECT_TRUE(third.Expect("All lines are busy"));
  a.Drain(100);
  EXPECT_EQ(a.received.find("RING"), std::string::npos);
  ASSERT_TRUE(a.Command("AT"));  // its node is back
  TcpCaller later;
  ASSERT_TRUE(later.Connect(d.raw_port));
  EXPECT_TRUE(a.WaitFor("RING"));
  EXPECT_TRUE(d.WaitForCalls("rings line " + d.Path("a")));
}

// A telnet connection rings a line only once its client has said anything; one that
// never does is closed after the short wait, no line rung, so silent connections
// cannot hold the lines.
TEST(FrontDoor, ConnectionThatNeverNegotiatesRingsNothingAndIsClosedSoon) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnet", "0"}, 100));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATS0=1"));  // answered at once: no-answer is not what ends it
  TcpCaller silent, talker;
  ASSERT_TRUE(silent.Connect(d.telnet_port));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.WaitClosed(3000));  // 10 s at 100 times the speed
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(80));
  EXPECT_TRUE(d.WaitForCalls("ended: never negotiated"));
  EXPECT_EQ(d.Calls().find("rings line"), std::string::npos) << d.Calls();
  EXPECT_FALSE(uart.WaitFor("RING", 100));
  ASSERT_TRUE(talker.Connect(d.telnet_port));
  talker.Send(std::string("\xff\xfc\x18", 3));  // WONT TTYPE: it speaks telnet
  EXPECT_TRUE(uart.WaitFor("CONNECT")) << d.Calls();
  talker.Drain(600);  // past the short wait and more
  EXPECT_FALSE(talker.closed());
}

// A raw client (nc, a BBS client) says nothing before it has seen the board's words:
// its call rings at once. Once answered it must say something within the short wait
// of the board's last words, or the line is let go (a silent connection held one for
// minutes, until the node's own time-out); a screen still being drawn keeps it.
TEST(FrontDoor, RawCallerThatStaysSilentAfterTheBoardSpokeIsLetGo) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--line", d.Path("l2"), "--raw", "0"}, 20));
  UartPeer l1, l2;
  ASSERT_TRUE(l1.Connect(d.Path("l1")));
  ASSERT_TRUE(l2.Connect(d.Path("l2")));
  ASSERT_TRUE(l1.Command("ATE0"));
  ASSERT_TRUE(l2.Command("ATE0"));
  TcpCaller silent, typist;
  ASSERT_TRUE(silent.Connect(d.raw_port));
  ASSERT_TRUE(l1.WaitFor("RING"));
  ASSERT_TRUE(l1.Command("ATA", "CONNECT"));
  // The board draws its screen for 20 s (twice the short wait) in steps of 2 s.
  for (int i = 0; i < 10; ++i) {
    l1.Send(".");
    ASSERT_TRUE(silent.Expect(".")) << i;
    usleep(100000);
  }
  EXPECT_FALSE(silent.closed());
  l1.Send("Name? ");
  const auto prompted = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.WaitClosed(5000));  // 10 s at 20 times the speed
  EXPECT_GE(std::chrono::steady_clock::now() - prompted, std::chrono::milliseconds(400));
  EXPECT_TRUE(l1.WaitFor("NO CARRIER"));
  EXPECT_TRUE(d.WaitForCalls("ended: silent, line " + d.Path("l1")));

  ASSERT_TRUE(typist.Connect(d.raw_port));
  ASSERT_TRUE(l2.WaitFor("RING"));
  ASSERT_TRUE(l2.Command("ATA", "CONNECT"));
  l2.Send("Name? ");
  ASSERT_TRUE(typist.Expect("Name? "));
  typist.Send("J");
  ASSERT_TRUE(l2.WaitFor("J"));
  typist.Drain(1000);  // twice the short wait: one who typed is never cut for silence
  EXPECT_FALSE(typist.closed());
}

TEST(FrontDoor, TheShortWaitIsSettable) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnet", "0", "--negotiation-wait", "25"}, 100));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  TcpCaller silent;
  ASSERT_TRUE(silent.Connect(d.telnet_port));
  silent.Drain(150);  // past 10 s
  EXPECT_FALSE(silent.closed());
  EXPECT_TRUE(silent.WaitClosed(3000));
  EXPECT_TRUE(d.WaitForCalls("ended: never negotiated"));
  for (const char* bad : {"0", "x", "3601"}) {
    ProcessResult r = RunProgram({ZunBinary("zunmodem"), "--line", d.Path("x"), "--negotiation-wait", bad});
    EXPECT_EQ(r.exit_code, 2) << bad;
  }
}

TEST(FrontDoor, CallLogHasOneLinePerEventAndNoCallerInput) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1") + ":2400", "--telnet", "0"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  {
    TcpCaller caller;
    ASSERT_TRUE(caller.Connect(d.telnet_port));
    // TTYPE IS "xterm", NAWS 100x40.
    caller.Send(std::string("\xff\xfb\x18\xff\xfb\x1f", 6));
    caller.Send(std::string("\xff\xfa\x18\x00xterm\xff\xf0", 11));
    caller.Send(std::string("\xff\xfa\x1f\x00\x64\x00\x28\xff\xf0", 9));
    ASSERT_TRUE(uart.WaitFor("RING"));
    ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400"));
    caller.Send("hunter2\r");
    ASSERT_TRUE(uart.WaitFor("hunter2"));
    uart.Send("\xc9\xcd\xbb");
    ASSERT_TRUE(caller.Expect("╔═╗"));  // an xterm gets UTF-8
    uart.Control(kMcrRtsMask);         // the node hangs up
    EXPECT_TRUE(caller.WaitClosed()) << d.Log() << d.Calls();
  }
  ASSERT_TRUE(d.WaitForCalls("ended:"));
  std::string calls = d.Calls();
  EXPECT_NE(calls.find("connected\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("rings line " + d.Path("l1")), std::string::npos) << calls;
  EXPECT_NE(calls.find("term xterm 100x40 ended: DTR, line " + d.Path("l1") + ", 00:00:"), std::string::npos)
      << calls;
  EXPECT_NE(calls.find("bytes in"), std::string::npos);
  EXPECT_EQ(calls.find("hunter2"), std::string::npos);  // never what the caller typed
}

// The node says a transfer program runs: a UTF-8 caller's bytes pass untouched both
// ways until it has ended.
TEST(FrontDoor, TransferSwitchSuspendsTranslationBothWays) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1") + ":2400", "--raw", "0:utf8"}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  TcpCaller caller;
  ASSERT_TRUE(caller.Connect(d.raw_port));
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400"));
  auto transfer = [&](bool on) {
    std::string frame;
    AppendTransferFrame(frame, on);
    LineSendFrames(uart.client, frame);
  };
  uart.Send("\x82|");
  transfer(true);
  uart.Send("\x82\xff|");
  transfer(false);
  uart.Send("\x82.");
  EXPECT_TRUE(caller.Expect("é|\x82\xff|é."));

  caller.Send("\xc3\xa9|");
  ASSERT_TRUE(uart.WaitFor("\x82|"));
  transfer(true);
  uart.Drain(100);
  caller.Send("\xc3\xa9|");
  ASSERT_TRUE(uart.WaitFor("\xc3\xa9|"));
  transfer(false);
  uart.Drain(100);
  caller.Send("\xc3\xa9.");
  EXPECT_TRUE(uart.WaitFor("\x82."));
}

// Garbage after the key exchange (libssh's client does the exchange and the login,
// then bytes no cipher makes sense of follow on its socket) ends that connection
// only: the bank goes on serving the next SSH caller.
TEST(FrontDoor, GarbageAfterTheSshKeyExchangeEndsOnlyThatConnection) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--ssh", "0", "--ssh-key", d.Path("key")}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  std::mt19937 random(16);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ssh_session s = ssh_new();
    unsigned int port = unsigned(d.ssh_port);
    ssh_options_set(s, SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    ssh_options_set(s, SSH_OPTIONS_USER, "x");
    ASSERT_EQ(ssh_connect(s), SSH_OK) << ssh_get_error(s);
    if (round > 0) {
      ASSERT_EQ(ssh_userauth_none(s, nullptr), SSH_AUTH_SUCCESS);
    }
    std::string junk(4096, '\0');
    for (char& c : junk) c = char(random());
    ASSERT_EQ(write(ssh_get_fd(s), junk.data(), junk.size()), ssize_t(junk.size()));
    ssh_free(s);
  }
  auto ended = [&] {
    std::string calls = d.Calls();
    size_t n = 0;
    for (size_t at = calls.find("ended:"); at != std::string::npos; at = calls.find("ended:", at + 1)) ++n;
    return n;
  };
  WaitUntil([&] { return ended() >= 3; }, 3000);
  EXPECT_EQ(ended(), 3u) << d.Calls();
  // Still serving: a proper caller gets through to the line; one channel is its call,
  // a second one is refused.
  ssh_session s = ssh_new();
  unsigned int port = unsigned(d.ssh_port);
  ssh_options_set(s, SSH_OPTIONS_HOST, "127.0.0.1");
  ssh_options_set(s, SSH_OPTIONS_PORT, &port);
  ASSERT_EQ(ssh_connect(s), SSH_OK);
  ASSERT_EQ(ssh_userauth_password(s, "anyone", "any password"), SSH_AUTH_SUCCESS);
  ssh_channel c = ssh_channel_new(s);
  ASSERT_EQ(ssh_channel_open_session(c), SSH_OK);
  ssh_channel second = ssh_channel_new(s);
  EXPECT_NE(ssh_channel_open_session(second), SSH_OK);
  ssh_channel_free(second);
  ASSERT_EQ(ssh_channel_request_pty_size(c, "syncterm", 80, 25), SSH_OK);
  ASSERT_EQ(ssh_channel_request_shell(c), SSH_OK);
  EXPECT_TRUE(uart.WaitFor("RING"));
  ssh_channel_free(c);
  ssh_disconnect(s);
  ssh_free(s);
}

// Host keys that are there are loaded at the first SSH call, not at start: keys that
// cannot be used then refuse each SSH call with the reason in the log, and the bank
// goes on.
TEST(FrontDoor, SshHostKeysThatCannotBeUsedRefuseEachSshCallWithTheReason) {
  ModemDaemon d;
  d.dir = TempDir();
  for (const char* name : {"key", "key_rsa"}) {
    std::ofstream(d.Path(name)) << "not a key\n";
    chmod(d.Path(name).c_str(), 0600);
  }
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--ssh", "0", "--raw", "0", "--ssh-key", d.Path("key")})) << d.Log();
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  for (int call = 0; call < 2; ++call) {
    TcpCaller ssh;
    ASSERT_TRUE(ssh.Connect(d.ssh_port));
    EXPECT_TRUE(ssh.WaitClosed(3000)) << call;
  }
  EXPECT_TRUE(d.WaitForLog("cannot read the SSH host key " + d.Path("key"))) << d.Log();
  TcpCaller raw;
  ASSERT_TRUE(raw.Connect(d.raw_port));
  EXPECT_TRUE(uart.WaitFor("RING"));
}

// A refused SSH caller is told on its channel, the only place its client shows.
TEST(FrontDoor, RefusedSshCallerReadsWhyOnItsChannel) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--ssh", "0", "--ssh-key", d.Path("key"), "--per-address", "1"}));
  UartPeer uart;  // the first call rings here (one told the lines are busy would be over)
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  auto open_shell = [&](ssh_session& s, ssh_channel& c) {
    s = ssh_new();
    unsigned int port = unsigned(d.ssh_port);
    ssh_options_set(s, SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    ASSERT_EQ(ssh_connect(s), SSH_OK);
    ASSERT_EQ(ssh_userauth_none(s, nullptr), SSH_AUTH_SUCCESS);
    c = ssh_channel_new(s);
    ASSERT_EQ(ssh_channel_open_session(c), SSH_OK);
    ASSERT_EQ(ssh_channel_request_pty_size(c, "xterm", 80, 24), SSH_OK);
    ASSERT_EQ(ssh_channel_request_shell(c), SSH_OK);
  };
  ssh_session first, second;
  ssh_channel on_first, on_second;
  ASSERT_NO_FATAL_FAILURE(open_shell(first, on_first));  // holds the address's one place
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_NO_FATAL_FAILURE(open_shell(second, on_second));
  std::string said;
  char buf[256];
  for (int n; (n = ssh_channel_read_timeout(on_second, buf, sizeof buf, 0, 3000)) > 0;) said.append(buf, size_t(n));
  EXPECT_EQ(said, "Too many calls from your address at once. Please hang up one first.\r\n");
  EXPECT_TRUE(ssh_channel_is_eof(on_second));
  for (ssh_session s : {first, second}) {
    ssh_disconnect(s);
    ssh_free(s);
  }
}

}  // namespace
}  // namespace zun
