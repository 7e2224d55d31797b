// The AT command set of the modem state machine: command lines in, result bytes out.
#include <gtest/gtest.h>

#include "modem/modem.h"
#include "modem/modem_results.h"

namespace zun {
namespace {

struct CommandCase {
  const char* setup;  // typed first, its output dropped
  const char* typed;
  const char* answer;
};

std::string Type(Modem& m, const std::string& text, int64_t now = 0) {
  ModemUartData(m, text, now);
  std::string out = m.to_uart;
  m.to_uart.clear();
  return out;
}

Modem ReadyModem() {
  Modem m;
  InitModem(m, ModemSettings{});
  ModemUartControl(m, kMcrDtrMask | kMcrRtsMask, 0);
  return m;
}

TEST(ModemCommands, CommandLinesGiveTheirResults) {
  const CommandCase cases[] = {
      {"", "AT\r", "AT\r\r\nOK\r\n"},                        // echo on by default
      {"", "xyz at\r", "xyz at\r\r\nOK\r\n"},                // noise before AT, any case
      {"ATE0\r", "AT\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATE0V0\r", "0\r"},
      {"ATE0\r", "ATQ1\r", ""},
      {"ATE0Q1\r", "ATQ0\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATE2\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATX5\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATS0=2\r", "\r\nOK\r\n"},
      {"ATE0S0=2\r", "ATS0?\r", "\r\n002\r\n\r\nOK\r\n"},
      {"ATE0\r", "ATS256=1\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATS0=256\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATI\r", "\r\nZUN virtual modem\r\n\r\nOK\r\n"},
      {"ATE0V0\r", "ATI4\r", "ZUN virtual modem\r\n0\r"},
      {"ATE0\r", "ATY1W=2\\N3%C0&K3\r", "\r\nOK\r\n"},        // unknown commands: OK
      {"ATE0\r", "AT+MS=V34;E0\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATE0V1S0=0H0\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATD5551212\r", "\r\nNO CARRIER\r\n"},     // nowhere to dial
      {"ATE0\r", "ATA\r", "\r\nNO CARRIER\r\n"},            // nobody calling
      {"ATE0\r", "ATO\r", "\r\nNO CARRIER\r\n"},
      {"ATE0\r", "ATS0=3\b2\r", "\r\nOK\r\n"},
      {"ATE0S7=9\r", "AT S7?\r", "\r\n009\r\n\r\nOK\r\n"},
      {"ATE0S0=1\r", "A/", "\r\nOK\r\n"},                   // repeats ATE0S0=1
      {"ATE0S0=4\r", "ATS0?\rA/", "\r\n004\r\n\r\nOK\r\n\r\n004\r\n\r\nOK\r\n"},
      {"ATE0S0=4\r", "ATZ\rATS0?\r", "\r\nOK\r\nATS0?\r\r\n000\r\n\r\nOK\r\n"},
      {"ATE0S0=4&W\r", "ATS0=1Z\rATS0?\r", "\r\nOK\r\n\r\n004\r\n\r\nOK\r\n"},
      {"ATE0S0=4&W\r", "AT&FS0?\rAT\r", "\r\n000\r\n\r\nOK\r\nAT\r\r\nOK\r\n"},  // &F: echo on
      {"ATE0\r", "ATS3=33\rAT!", "!\nOK!\n!\nOK!\n"},      // S3 is the line end
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " | " + c.typed);
    Modem m = ReadyModem();
    Type(m, c.setup);
    EXPECT_EQ(Type(m, c.typed), c.answer);
  }
}

TEST(ModemCommands, OverlongLineIsAnError) {
  Modem m = ReadyModem();
  Type(m, "ATE0\r");
  EXPECT_EQ(Type(m, "AT" + std::string(300, 'E') + "\r"), "\r\nERROR\r\n");
  EXPECT_EQ(Type(m, "AT\r"), "\r\nOK\r\n");
}

TEST(ModemCommands, SettingsLandInTheProfile) {
  Modem m = ReadyModem();
  Type(m, "ATE0\r");
  EXPECT_EQ(Type(m, "ATE0V0Q0X3M0L1S0=2S2=45S12=0&C0&D3\r"), "0\r");
  const ModemProfile& p = m.profile;
  EXPECT_FALSE(p.echo);
  EXPECT_FALSE(p.verbose);
  EXPECT_EQ(p.result_level, 3);
  EXPECT_EQ(p.speaker, 0);
  EXPECT_EQ(p.volume, 1);
  EXPECT_EQ(p.s[kRegAutoAnswerRings], 2);
  EXPECT_EQ(p.s[kRegEscapeChar], '-');
  EXPECT_EQ(p.s[kRegGuardTime], 0);
  EXPECT_EQ(p.dcd, DcdMode::kAlwaysOn);
  EXPECT_EQ(p.dtr, DtrMode::kHangUpAndReset);
  // An error stops the line: what came before it stays, what follows does not run.
  EXPECT_EQ(Type(m, "ATS0=5E9S0=7\r"), "4\r");
  EXPECT_EQ(m.profile.s[kRegAutoAnswerRings], 5);
}

TEST(ModemCommands, ResultFormsFollowVerboseQuietAndX) {
  struct Case {
    bool verbose;
    bool quiet;
    int x;
    ResultCode code;
    uint32_t speed;
    const char* bytes;
  };
  const Case cases[] = {
      {true, false, 4, ResultCode::kConnect, 2400, "\r\nCONNECT 2400\r\n"},
      {true, false, 0, ResultCode::kConnect, 2400, "\r\nCONNECT\r\n"},
      {true, false, 4, ResultCode::kConnect, 300, "\r\nCONNECT\r\n"},
      {false, false, 4, ResultCode::kConnect, 2400, "10\r"},
      {false, false, 4, ResultCode::kConnect, 1200, "5\r"},
      {false, false, 4, ResultCode::kConnect, 19200, "16\r"},
      {false, false, 4, ResultCode::kConnect, 31200, "1\r"},
      {false, false, 0, ResultCode::kConnect, 2400, "1\r"},
      {false, false, 4, ResultCode::kRing, 0, "2\r"},
      {false, false, 4, ResultCode::kNoCarrier, 0, "3\r"},
      {false, false, 4, ResultCode::kError, 0, "4\r"},
      {true, false, 4, ResultCode::kBusy, 0, "\r\nBUSY\r\n"},
      {true, false, 1, ResultCode::kBusy, 0, "\r\nNO CARRIER\r\n"},
      {false, false, 4, ResultCode::kBusy, 0, "7\r"},
      {true, true, 4, ResultCode::kOk, 0, ""},
      {false, true, 4, ResultCode::kConnect, 2400, ""},
  };
  for (const Case& c : cases) {
    ModemProfile p = FactoryProfile();
    p.verbose = c.verbose;
    p.quiet = c.quiet;
    p.result_level = c.x;
    EXPECT_EQ(FormatResult(p, c.code, c.speed), c.bytes) << c.bytes;
  }
}

}  // namespace
}  // namespace zun
