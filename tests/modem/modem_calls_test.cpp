// Calls through the modem state machine with a fake clock: rings, answering, data,
// the +++ escape, DTR and the caller hanging up.
#include <gtest/gtest.h>

#include "modem/modem.h"

namespace zun {
namespace {

struct ModemRig {
  Modem m;
  int64_t now = 0;

  explicit ModemRig(ModemSettings settings = ModemSettings{}) {
    InitModem(m, settings);
    ModemUartControl(m, kMcrDtrMask | kMcrRtsMask, now);
    Uart("ATE0\r");
  }
  std::string Uart(const std::string& bytes) {
    ModemUartData(m, bytes, now);
    return TakeUart();
  }
  std::string TakeUart() {
    std::string out = m.to_uart;
    m.to_uart.clear();
    return out;
  }
  std::string TakeCaller() {
    std::string out = m.to_caller;
    m.to_caller.clear();
    return out;
  }
  // Moves the clock on, firing every timer on the way as the daemon would.
  void Advance(int64_t ms) {
    int64_t end = now + ms;
    for (int64_t d = ModemNextDeadline(m); d >= 0 && d <= end; d = ModemNextDeadline(m)) {
      now = std::max(now, d);
      ModemTick(m, now);
    }
    now = end;
    ModemTick(m, now);
  }
  bool Ri() const { return ModemStatusBits(m) & kMsrRiMask; }
  bool Dcd() const { return ModemStatusBits(m) & kMsrDcdMask; }
  void Connect() {
    ModemIncomingCall(m, now);
    TakeUart();
    Uart("ATA\r");
    ASSERT_TRUE(m.online);
  }
};

TEST(ModemCalls, RingCadenceCountsInS1AndAutoAnswersAtS0) {
  ModemRig rig;
  rig.Uart("ATS0=2\r");
  ASSERT_TRUE(ModemCanTakeCall(rig.m));
  ModemIncomingCall(rig.m, rig.now);
  EXPECT_EQ(rig.TakeUart(), "\r\nRING\r\n");
  EXPECT_TRUE(rig.Ri());
  EXPECT_FALSE(ModemCanTakeCall(rig.m));
  rig.Advance(999);
  EXPECT_TRUE(rig.Ri());
  rig.Advance(1);
  EXPECT_FALSE(rig.Ri());
  EXPECT_EQ(rig.m.profile.s[kRegRingCount], 1);
  rig.Advance(2999);
  EXPECT_EQ(rig.TakeUart(), "");
  rig.Advance(1);
  EXPECT_EQ(rig.TakeUart(), "\r\nRING\r\n\r\nCONNECT 19200\r\n");
  EXPECT_EQ(rig.m.profile.s[kRegRingCount], 2);
  EXPECT_FALSE(rig.Ri());
  EXPECT_TRUE(rig.Dcd());
  EXPECT_TRUE(ModemTakesCallerData(rig.m));
  uint8_t bits = ModemStatusBits(rig.m);
  EXPECT_EQ(bits & (kMsrCtsMask | kMsrDsrMask), kMsrCtsMask | kMsrDsrMask);
}

TEST(ModemCalls, UnansweredCallerIsSentOffAfterTheRingCount) {
  ModemSettings settings;
  settings.no_answer_rings = 3;
  ModemRig rig(settings);
  ModemIncomingCall(rig.m, rig.now);
  rig.Advance(3 * 4000 - 1);
  EXPECT_FALSE(rig.m.hang_up_caller);
  EXPECT_EQ(rig.m.profile.s[kRegRingCount], 3);
  rig.Advance(1);
  EXPECT_TRUE(rig.m.hang_up_caller);
  EXPECT_NE(rig.TakeCaller().find("No answer"), std::string::npos);
  EXPECT_EQ(rig.m.call, CallState::kNone);
  EXPECT_EQ(ModemNextDeadline(rig.m), -1);
  rig.m.hang_up_caller = false;
  EXPECT_TRUE(ModemCanTakeCall(rig.m));
}

// A node starting up sends ATZ and ATH0 while a caller may already ring its line: the
// caller goes on ringing and is answered, as on a real line.
TEST(ModemCalls, ResetAndHangUpWhileRingingKeepTheCallerRinging) {
  for (const char* command : {"ATZ\r", "ATH0\r", "ATH\r"}) {
    SCOPED_TRACE(command);
    ModemRig rig;
    ModemIncomingCall(rig.m, rig.now);
    rig.TakeUart();
    rig.Uart(command);
    EXPECT_FALSE(rig.m.hang_up_caller);
    EXPECT_EQ(rig.m.call, CallState::kRinging);
    rig.Uart("ATA\r");
    EXPECT_TRUE(rig.m.online);
  }
}

TEST(ModemCalls, ConnectSpeedIsCappedByTheUartUnlessConfigured) {
  struct Case {
    uint32_t line_speed;
    bool always;
    uint32_t uart_speed;  // 0: no 'L' frame yet
    const char* result;
  };
  const Case cases[] = {
      {19200, false, 2400, "\r\nCONNECT 2400\r\n"},
      {19200, true, 2400, "\r\nCONNECT 19200\r\n"},
      {2400, false, 38400, "\r\nCONNECT 2400\r\n"},
      {9600, false, 0, "\r\nCONNECT 9600\r\n"},
  };
  for (const Case& c : cases) {
    ModemSettings settings;
    settings.connect_speed = c.line_speed;
    settings.report_speed_always = c.always;
    ModemRig rig(settings);
    if (c.uart_speed) ModemUartSettings(rig.m, LineSettings{c.uart_speed, 8, 'N', 1});
    ModemIncomingCall(rig.m, rig.now);
    rig.TakeUart();
    EXPECT_EQ(rig.Uart("ATA\r"), c.result);
  }
}

TEST(ModemCalls, DataFlowsBothWaysAndCallerHangUpGivesNoCarrier) {
  ModemRig rig;
  rig.Connect();
  std::string binary("\x00\xff\r\n+A", 6);
  EXPECT_EQ(rig.Uart(binary), "");
  EXPECT_EQ(rig.TakeCaller(), binary);
  ModemCallerData(rig.m, binary, rig.now);
  EXPECT_EQ(rig.TakeUart(), binary);
  ModemCallerGone(rig.m, rig.now);
  EXPECT_EQ(rig.TakeUart(), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(rig.Dcd());
  EXPECT_FALSE(rig.m.hang_up_caller);
  EXPECT_EQ(rig.Uart("AT\r"), "\r\nOK\r\n");
}

TEST(ModemCalls, EscapeNeedsGuardTimesAndOnlyEscapeCharacters) {
  struct Step {
    int64_t wait_ms;
    const char* bytes;
  };
  struct Case {
    const char* name;
    const char* setup;
    std::vector<Step> steps;
    bool escapes;
  };
  const Case cases[] = {
      {"clean", "", {{1000, "+++"}, {1000, ""}}, true},
      {"one by one", "", {{1000, "+"}, {200, "+"}, {200, "+"}, {1000, ""}}, true},
      {"no guard before", "", {{1000, "x"}, {500, "+++"}, {1000, ""}}, false},
      {"byte after", "", {{1000, "+++"}, {500, "x"}, {1000, ""}}, false},
      {"fourth plus", "", {{1000, "+++"}, {500, "+"}, {1000, ""}}, false},
      {"other byte between", "", {{1000, "++x+"}, {1000, ""}}, false},
      {"gap too long", "", {{1000, "++"}, {1100, "+"}, {1000, ""}}, false},
      {"guard after not over", "", {{1000, "+++"}, {999, ""}}, false},
      {"S2 escape char", "ATS2=45\r", {{1000, "---"}, {1000, ""}}, true},
      {"old char after S2", "ATS2=45\r", {{1000, "+++"}, {1000, ""}}, false},
      {"S2 above 127", "ATS2=200\r", {{1000, "\xc8\xc8\xc8"}, {1000, ""}}, false},
      {"S12 shorter", "ATS12=10\r", {{200, "+++"}, {200, ""}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModemRig rig;
    rig.Uart(c.setup);
    rig.Connect();
    std::string sent, results;
    for (const Step& s : c.steps) {
      rig.Advance(s.wait_ms);
      results += rig.Uart(s.bytes);
      sent += s.bytes;
    }
    EXPECT_EQ(rig.TakeCaller(), sent);  // escape characters are still passed on
    EXPECT_EQ(!rig.m.online, c.escapes);
    EXPECT_EQ(results, c.escapes ? "\r\nOK\r\n" : "");
    EXPECT_TRUE(rig.Dcd());
  }
}

TEST(ModemCalls, EscapeWithoutGuardTimeTakesEffectAtOnce) {
  ModemRig rig;
  rig.Uart("ATS12=0\r");
  rig.Connect();
  EXPECT_EQ(rig.Uart("ab+++ATH0\r"), "\r\nOK\r\n\r\nOK\r\n");
  EXPECT_EQ(rig.TakeCaller(), "ab+++");
  EXPECT_TRUE(rig.m.hang_up_caller);
  EXPECT_FALSE(rig.Dcd());
}

TEST(ModemCalls, OnlineCommandModeHoldsTheCallUntilOOrH0) {
  ModemRig rig;
  rig.Connect();
  rig.Advance(1500);
  rig.Uart("+++");
  rig.Advance(1500);
  rig.TakeUart();
  EXPECT_FALSE(ModemTakesCallerData(rig.m));
  EXPECT_EQ(rig.Uart("ATA\r"), "\r\nERROR\r\n");
  EXPECT_EQ(rig.Uart("ATO\r"), "\r\nCONNECT 19200\r\n");
  EXPECT_TRUE(ModemTakesCallerData(rig.m));
  EXPECT_EQ(rig.Uart("ATH0\r"), "");  // data now, not a command
  rig.Advance(1500);
  rig.Uart("+++");
  rig.Advance(1500);
  rig.TakeUart();
  EXPECT_FALSE(rig.m.hang_up_caller);
  EXPECT_EQ(rig.Uart("ATH0\r"), "\r\nOK\r\n");
  EXPECT_TRUE(rig.m.hang_up_caller);
  EXPECT_FALSE(rig.Dcd());
}

TEST(ModemCalls, DtrDropActsByAmpersandD) {
  struct Case {
    const char* setting;
    bool still_connected;
    bool online;
    const char* result;
    bool echo_after;  // &D3 resets to the stored profile (echo on)
  };
  const Case cases[] = {
      {"AT&D0\r", true, true, "", false},
      {"AT&D1\r", true, false, "\r\nOK\r\n", false},
      {"AT&D2\r", false, false, "\r\nNO CARRIER\r\n", false},
      {"AT&D3\r", false, false, "\r\nNO CARRIER\r\nAT\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ModemRig rig;
    rig.Uart(c.setting);
    rig.Connect();
    ModemUartControl(rig.m, kMcrRtsMask, rig.now);
    EXPECT_EQ(rig.m.call == CallState::kConnected, c.still_connected);
    EXPECT_EQ(rig.m.online, c.online);
    EXPECT_EQ(rig.m.hang_up_caller, !c.still_connected);
    EXPECT_EQ(rig.Dcd(), c.still_connected);
    std::string out = rig.TakeUart();
    if (c.echo_after) out += rig.Uart("AT\r").substr(0, 3);
    EXPECT_EQ(out, c.result);
  }
}

TEST(ModemCalls, BusyAndDtrLowRefuseCalls) {
  ModemRig rig;
  EXPECT_TRUE(ModemCanTakeCall(rig.m));
  rig.Uart("ATH1\r");
  EXPECT_FALSE(ModemCanTakeCall(rig.m));
  rig.Uart("ATH0\r");
  EXPECT_TRUE(ModemCanTakeCall(rig.m));
  rig.Uart("ATM0S0=0H1\r");
  EXPECT_FALSE(ModemCanTakeCall(rig.m));
  // DTR dropped with &D2 puts the receiver back, but a low DTR refuses calls anyway.
  ModemUartControl(rig.m, 0, rig.now);
  EXPECT_FALSE(rig.m.off_hook);
  EXPECT_FALSE(ModemCanTakeCall(rig.m));
  ModemUartControl(rig.m, kMcrDtrMask, rig.now);
  EXPECT_TRUE(ModemCanTakeCall(rig.m));

  Modem fresh;
  InitModem(fresh, ModemSettings{});
  EXPECT_FALSE(ModemCanTakeCall(fresh));  // nobody has raised DTR yet
}

TEST(ModemCalls, DcdFollowsAmpersandC) {
  ModemRig rig;
  EXPECT_FALSE(rig.Dcd());
  rig.Uart("AT&C0\r");
  EXPECT_TRUE(rig.Dcd());
  rig.Uart("AT&C1\r");
  EXPECT_FALSE(rig.Dcd());
  rig.Connect();
  EXPECT_TRUE(rig.Dcd());
}

TEST(ModemCalls, CallerLeavingWhileRingingStopsTheRinging) {
  ModemRig rig;
  ModemIncomingCall(rig.m, rig.now);
  rig.TakeUart();
  ModemCallerGone(rig.m, rig.now);
  EXPECT_FALSE(rig.Ri());
  EXPECT_EQ(rig.TakeUart(), "");
  EXPECT_EQ(ModemNextDeadline(rig.m), -1);
  EXPECT_TRUE(ModemCanTakeCall(rig.m));
  EXPECT_EQ(rig.Uart("ATA\r"), "\r\nNO CARRIER\r\n");
}


// A line is busy from a call's end until its node has raised DTR again after the
// hang-up, whichever side ended the call; a call that was never answered leaves the
// line free.
TEST(ModemCalls, LineStaysBusyAfterACallUntilDtrIsRaisedAgain) {
  const uint8_t up = kMcrDtrMask | kMcrRtsMask, down = kMcrRtsMask;
  struct Case {
    const char* name;
    void (*end)(ModemRig&);
  } cases[] = {
      {"caller left", [](ModemRig& r) { ModemCallerGone(r.m, r.now); }},
      {"DTR dropped", [](ModemRig& r) { ModemUartControl(r.m, kMcrRtsMask, r.now); }},
      {"ATH", [](ModemRig& r) {
         r.Advance(1100);
         r.Uart("+++");
         r.Advance(1100);
         r.Uart("ATH0\r");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModemRig rig;
    rig.Connect();
    c.end(rig);
    EXPECT_FALSE(ModemCanTakeCall(rig.m));
    if (rig.m.uart_mcr & kMcrDtrMask) {
      ModemUartControl(rig.m, up, rig.now);  // DTR still high, no new rise
      EXPECT_FALSE(ModemCanTakeCall(rig.m));
      ModemUartControl(rig.m, down, rig.now);
    }
    EXPECT_FALSE(ModemCanTakeCall(rig.m));
    ModemUartControl(rig.m, up, rig.now);
    EXPECT_TRUE(ModemCanTakeCall(rig.m));
  }

  ModemRig unanswered;
  ModemIncomingCall(unanswered.m, unanswered.now);
  ModemCallerGone(unanswered.m, unanswered.now);
  EXPECT_TRUE(ModemCanTakeCall(unanswered.m));

  ModemRig restarted;  // a new program on the UART has finished the hang-up for it
  restarted.Connect();
  ModemCallerGone(restarted.m, restarted.now);
  ModemUartConnected(restarted.m);
  EXPECT_TRUE(ModemCanTakeCall(restarted.m));
}

TEST(ModemCalls, HangUpSaysWhy) {
  ModemRig dtr;
  dtr.Connect();
  ModemUartControl(dtr.m, kMcrRtsMask, dtr.now);
  EXPECT_TRUE(dtr.m.hang_up_caller);
  EXPECT_EQ(dtr.m.hang_up_reason, ModemHangUp::kDtr);

  ModemRig ath;
  ath.Connect();
  ath.Advance(1100);
  ath.Uart("+++");
  ath.Advance(1100);
  ath.Uart("ATH0\r");
  EXPECT_TRUE(ath.m.hang_up_caller);
  EXPECT_EQ(ath.m.hang_up_reason, ModemHangUp::kAth);

  ModemRig nobody(ModemSettings{19200, false, 1});
  ModemIncomingCall(nobody.m, nobody.now);
  nobody.Advance(10000);
  EXPECT_TRUE(nobody.m.hang_up_caller);
  EXPECT_EQ(nobody.m.hang_up_reason, ModemHangUp::kNoAnswer);
}

}  // namespace
}  // namespace zun
