// The telnet codec alone: protocol bytes split anywhere, and garbage that must not
// hurt it.
#include <gtest/gtest.h>

#include <random>

#include "modem/caller_session.h"

namespace zun {
namespace {

constexpr char IAC = char(255), WILL = char(251), WONT = char(252), DO = char(253),
               DONT = char(254), SB = char(250), SE = char(240);

struct Telnet {
  CallerSession s;
  explicit Telnet(bool binary) {
    StartCallerSession(s, CallerKind::kTelnet);
    s.to_network.clear();
    if (binary) {
      Feed({IAC, DO, 0, IAC, WILL, 0});
    } else {
      Feed({IAC, DONT, 0, IAC, WONT, 0});
    }
    s.to_modem.clear();
    s.to_network.clear();
  }
  ~Telnet() { EndCallerSession(s); }
  void Feed(const std::string& bytes) { CallerFromNetwork(s, bytes.data(), bytes.size()); }
  // Feeds the bytes one at a time: every split point at once.
  std::string ByteByByte(const std::string& bytes) {
    for (char c : bytes) Feed(std::string(1, c));
    std::string out;
    out.swap(s.to_modem);
    return out;
  }
};

TEST(TelnetSession, ProtocolBytesSplitAnywhereDecodeTheSame) {
  struct Case {
    bool binary;
    std::string in, out;
  };
  const Case cases[] = {
      {true, std::string("a\xff\xff" "b", 4), std::string("a\xff" "b", 3)},
      {true, std::string("x\xff\xfa\x18\x00vt100\xff\xf0y", 13), "xy"},
      {true, std::string("\xff\xfa\x18\xff\xff\xff\xf0z", 8), "z"},  // IAC IAC inside SB
      {true, std::string("\r\0\r\n", 4), std::string("\r\0\r\n", 4)},
      {false, std::string("\r\0a\r\nb\r\rc", 9), "\ra\rb\r\rc"},
      {false, std::string("\r\xff\xff", 3), std::string("\r\xff", 2)},
      {true, std::string("\xff\xf1\xff\xf6q", 5), "q"},  // NOP and AYT are not data
  };
  for (const Case& c : cases) {
    Telnet whole(c.binary), split(c.binary);
    whole.Feed(c.in);
    EXPECT_EQ(whole.s.to_modem, c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(split.ByteByByte(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(TelnetSession, OutputDoublesIacAndStuffsBareCrOutsideBinary) {
  Telnet binary(true), text(false);
  CallerToNetwork(binary.s, std::string("\xff\r\x00", 3));
  EXPECT_EQ(binary.s.to_network, std::string("\xff\xff\r\x00", 4));
  CallerToNetwork(text.s, "a\r");
  CallerToNetwork(text.s, "b\r");
  CallerToNetwork(text.s, "\n");
  EXPECT_EQ(text.s.to_network, std::string("a\r\0b\r\n", 6));
}

// The client's terminal type and window size, however the bytes fall; a name full of
// control bytes is kept printable.
TEST(TelnetSession, TerminalTypeAndWindowSizeAreKept) {
  CallerSession s;
  StartCallerSession(s, CallerKind::kTelnet);
  const std::string sb_ttype = std::string{IAC, SB, 24, 0} + "xterm-256color" + std::string{IAC, SE};
  EXPECT_NE(s.to_network.find(std::string{IAC, DO, 24}), std::string::npos);
  EXPECT_NE(s.to_network.find(std::string{IAC, DO, 31}), std::string::npos);
  s.to_network.clear();
  std::string bytes = std::string{IAC, WILL, 24, IAC, WILL, 31} + sb_ttype +
                      std::string{IAC, SB, 31, 0, 120, 0, 50, IAC, SE} + "hi";
  for (char c : bytes) CallerFromNetwork(s, &c, 1);
  CallerSession whole;  // the same in one read
  StartCallerSession(whole, CallerKind::kTelnet);
  CallerFromNetwork(whole, bytes.data(), bytes.size());
  EXPECT_EQ(whole.terminal, "xterm-256color");
  EXPECT_EQ(whole.columns, 120);
  EndCallerSession(whole);
  EXPECT_EQ(s.to_network, (std::string{IAC, SB, 24, 1, IAC, SE}));  // SEND asked once WILL came
  EXPECT_TRUE(s.terminal_known);
  EXPECT_EQ(s.terminal, "xterm-256color");
  EXPECT_EQ(s.columns, 120);
  EXPECT_EQ(s.rows, 50);
  EXPECT_EQ(s.to_modem, "hi");
  EndCallerSession(s);

  CallerSession odd;
  StartCallerSession(odd, CallerKind::kTelnet);
  std::string nasty = std::string{IAC, WILL, 24, IAC, SB, 24, 0} + "x\x1b[2Jterm\n" + std::string{IAC, SE};
  CallerFromNetwork(odd, nasty.data(), nasty.size());
  EXPECT_EQ(odd.terminal, "x[2Jterm");
  EndCallerSession(odd);
}

TEST(TelnetSession, RandomGarbageNeverBreaksIt) {
  // After any garbage, NUL IAC SE IAC SE brings the codec back to plain data from every
  // state it can be left in (inside a command, an option, a sub-negotiation or after an
  // IAC there); then the same session must pass plain bytes through untouched.
  const std::string resync = {'\0', IAC, SE, IAC, SE};
  std::mt19937 rng(1143);
  for (int round = 0; round < 200; ++round) {
    Telnet t(round % 2 == 0);
    for (int chunk = 0; chunk < 50; ++chunk) {
      std::string bytes(rng() % 64, '\0');
      for (char& c : bytes) c = char(rng() % 4 == 0 ? 0xF0 + rng() % 16 : rng() % 256);
      t.Feed(bytes);
      CallerToNetwork(t.s, bytes);
    }
    t.Feed(resync);
    t.s.to_modem.clear();
    t.Feed("ok 123");
    ASSERT_EQ(t.s.to_modem, "ok 123") << "round " << round;
    t.s.note.clear();
  }
}

}  // namespace
}  // namespace zun
