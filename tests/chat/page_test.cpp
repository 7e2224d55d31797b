// Paging the sysop: the refusals (sysop away, outside the strict paging hours, no Y),
// the page cycles with their sounds, printer bells, dots and pause, the sysop's key
// (ESC or a chat), the caller cutting the page short, and the log lines.
#include <string>
#include <vector>

#include "chat/chat_internal.h"
#include "chat_fixture.h"
#include "menus/menus_internal.h"
#include "pc/clock.h"

namespace zun {
namespace {

std::vector<std::string> SpeakerLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(log.substr(start, end - start));
  return lines;
}

TEST(PagingHours, BothEndsAreStrictAndARangeAcrossMidnightHoldsNoMinute) {
  struct Case {
    int hour, minute;
    std::string start, end;
    bool within;
  } cases[] = {
      {8, 0, "08:00", "22:00", false},  {8, 1, "08:00", "22:00", true},
      {21, 59, "08:00", "22:00", true}, {22, 0, "08:00", "22:00", false},
      {12, 30, "12:29", "12:31", true}, {12, 30, "12:30", "12:31", false},
      {23, 0, "22:00", "08:00", false}, {3, 0, "22:00", "08:00", false},
      {0, 1, "xx:yy", "08:00", true},  // a part that is no number reads as 0
      {12, 0, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + "-" + c.end + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    EXPECT_EQ(WithinStrictHours(c.hour * 60 + c.minute, c.start, c.end), c.within);
  }
}

class PageTest : public ChatTest {};

TEST_F(PageTest, SysopAwayOrOutsideThePagingHoursGetsPrompt74Only) {
  struct Case {
    const char* why;
    bool available;
    std::string start, end;  // "now": the clock's current minute
  } cases[] = {
      {"sysop not available", false, "08:00", "22:00"},
      {"paging starts this minute", true, "now", "22:00"},
      {"paging ends this minute", true, "08:00", "now"},
      {"hours across midnight", true, "22:00", "08:00"},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string now = TimeStr().substr(0, 5);
    NodeState.AvailableToggle = c.available;
    NodeConfig.ChatStart = c.start == "now" ? now : c.start;
    NodeConfig.ChatEnd = c.end == "now" ? now : c.end;
    EXPECT_FALSE(PageSysop());
    EXPECT_EQ(line.Received(), "\r\n<74>\r\n");
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(PageTest, OnlyTheAnswerYPages) {
  ConnectCaller();
  for (std::string answer : {"n", "yes", "", " y"}) {
    SCOPED_TRACE("answer [" + answer + "]");
    line.Type(answer + "\r");
    EXPECT_FALSE(PageSysop());
    EXPECT_EQ(line.Received(), "\r\n<75> " + answer + "\r\n");
  }
  line.Type("y\r");
  NodeConfig.PageRepeats = 0;
  EXPECT_FALSE(PageSysop());
  EXPECT_NE(line.Received().find("<76>"), std::string::npos);
}

TEST_F(PageTest, UnansweredCyclesSoundInTheAlarmHoursRingThePrinterAndEndWithPrompt77) {
  struct Case {
    const char* why;
    uint8_t repeats;
    bool alarm, printer;
    std::string alarm_start;
    size_t tones, bells;
  } cases[] = {
      // Each cycle plays two sweeps of four tones: 1000 to 1300 Hz, one past the end.
      {"alarm on, in its hours", 3, true, true, "08:00", 24, 3},
      {"outside the alarm hours", 3, true, false, "13:00", 0, 0},
      {"alarm off", 2, false, true, "08:00", 0, 2},
      {"no cycles", 0, true, true, "08:00", 0, 0},
  };
  ConnectCaller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::remove("speaker.log");
    size_t bells_before = Count(PrinterOutput(), "\a");
    NodeConfig.PageRepeats = c.repeats;
    NodeConfig.AlarmStart = c.alarm_start;
    NodeState.AlarmToggle = c.alarm;
    NodeState.PrinterToggle = c.printer;
    line.Type("Y\r");
    EXPECT_FALSE(PageSysop());
    NodeState.PrinterToggle = false;

    std::string sent = line.Received();
    EXPECT_NE(sent.find("<75> Y\r\n\r\n<76>" + std::string(c.repeats, '.') + "\r\n<77>\r\n"), std::string::npos)
        << sent;
    std::vector<std::string> tones = SpeakerLines(Read("speaker.log"));
    ASSERT_EQ(tones.size(), c.tones);
    for (size_t k = 0; k < tones.size(); ++k)
      EXPECT_EQ(tones[k], std::to_string(1000 + 100 * (k % 4)) + " 1");
    // The bells go to the printer as they ring; the log line is printed after them.
    EXPECT_EQ(Count(PrinterOutput(), "\a") - bells_before, c.bells);
  }
  std::string log = Log();
  std::string logged = "Sysop page to no avail at " + TimeStr().substr(0, 3);  // then mm:ss
  EXPECT_EQ(Count(log, logged), 4u) << log;
  EXPECT_EQ(log.size(), 4 * (logged.size() + 5 + 2)) << log;
}

TEST_F(PageTest, TheCyclesPauseBetweenThemselves) {
  NodeConfig.PagePause = 1000;
  NodeState.AlarmToggle = false;
  PressKeys("Y\r");
  int64_t start = ClockMs();
  EXPECT_FALSE(PageSysop());
  EXPECT_GE(ClockMs() - start, 3 * 1000);
}

TEST_F(PageTest, SysopEscGivesPrompt78WithoutALogLine) {
  NodeState.AlarmToggle = true;
  PressKeys("Y\r");
  PressEsc();
  EXPECT_FALSE(PageSysop());
  EXPECT_NE(Screen().find("<76>\n<78>"), std::string::npos) << Screen();
  EXPECT_FALSE(Exists("speaker.log"));  // the key was there before the first sound
  EXPECT_EQ(Log(), "");
}

TEST_F(PageTest, AnyOtherSysopKeyOpensTheChatAndLeavesNoChatEndedMarker) {
  PressKeys("Y\rx");
  PressEsc();
  EXPECT_TRUE(PageSysop());
  std::string screen = Screen();
  EXPECT_NE(screen.find("SYSOP: Press any key enter chat, ESC to abort page."), std::string::npos) << screen;
  EXPECT_NE(screen.find("<144>*** Sysop CHAT now active -- Please proceed. ***"), std::string::npos);
  EXPECT_NE(screen.find("<144>*** Sysop Chat Disengaged ***"), std::string::npos);
  EXPECT_EQ(Log(), "Sysop chat engaged due to page.\r\nSysop Chat Completed.\r\n");
  EXPECT_FALSE(TakeChatEndedMarker());
}

TEST_F(PageTest, ACallersByteCutsThePageShortAndStaysForTheNextInput) {
  ConnectCaller();
  NodeState.AlarmToggle = true;
  line.Type("Y\rZ");
  EXPECT_FALSE(PageSysop());
  EXPECT_EQ(line.Received(), "\r\n<75> Y\r\n\r\n<76>\r\n<78>\r\n");
  EXPECT_FALSE(Exists("speaker.log"));
  EXPECT_EQ(Log(), "Sysop page aborted by user.\r\n");
  uint8_t byte = 0;
  EXPECT_TRUE(ComGetChar(&byte));
  EXPECT_EQ(byte, 'Z');
}

}  // namespace
}  // namespace zun
