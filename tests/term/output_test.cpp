// SendText and the screen services: macro codes on both sides, the F0h rule and the
// checks each kind of text runs, the status-line protection, the status and info lines,
// positioned writes in both modes, and the small text services.
#include <cstdlib>
#include <string>

#include "messages/messages.h"
#include "pc/crt.h"
#include "pc/video.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

const std::string kMacro = "\x9f\x9f";

class OutputTest : public TermTest {};

TEST_F(OutputTest, MacroCodesReachCallerAndScreenExpanded) {
  ConnectCaller();
  CurrentBaseName = "GENERAL";
  SetConnectSpeed(2400);
  struct Case {
    char code;
    std::string value;
  } cases[] = {
      {'3', "JOHN DOE"}, {'4', "SPRINGFIELD, IL"}, {'5', "2400"},     {'6', "IBM PC"},
      {'7', "(555)555-1234"}, {'8', "07/04/60"}, {'9', "06-30-89"}, {'0', "01-02-89"},
      {'A', ""},         {'B', "GENERAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code);
    // Minutes left: as they are when the text is sent (its time check may take one).
    std::string value = c.code == 'A' ? std::to_string(CurrentUser.TimeLeft) : c.value;
    ResetSessionConsole();
    SendText("<" + kMacro + c.code + ">");
    EXPECT_EQ(line.Received(), "<" + value + ">");
    EXPECT_EQ(ScreenText(1, 1, int(value.size()) + 2), "<" + value + ">");
  }
  // Date and time: whatever the clock said just before or just after.
  for (char code : {'1', '2'}) {
    std::string before = code == '1' ? DateStr() : TimeStr();
    SendText(kMacro + code);
    std::string after = code == '1' ? DateStr() : TimeStr();
    std::string got = line.Received();
    EXPECT_TRUE(got == before || got == after) << got;
  }
}

TEST_F(OutputTest, UnknownMacroCodeStaysAndTheSearchGoesOn) {
  ConnectCaller();
  SendText("a" + kMacro + "Zb" + kMacro + "3c");
  EXPECT_EQ(line.Received(), "a" + kMacro + "ZbJOHN DOEc");
  // A code byte at the very end has no code character: left as it is.
  SendText("end" + kMacro);
  EXPECT_EQ(line.Received(), "end" + kMacro);
  // A caller's field holding macro bytes is shown as it is, not expanded again.
  CurrentUser.Name = kMacro + "3";
  SendText(kMacro + "3!");
  EXPECT_EQ(line.Received(), kMacro + "3!");
}

TEST_F(OutputTest, TextBehindAMacroIsCutTo80AndTheResultTo255) {
  ConnectCaller();
  std::string rest(100, 'r');
  SendText(kMacro + "3" + rest);
  EXPECT_EQ(line.Received(), "JOHN DOE" + rest.substr(0, 80));

  CurrentUser.From = std::string(40, 'f');
  std::string head(200, 'h');
  SendText(head + kMacro + "4" + "tail");
  EXPECT_EQ(line.Received(), (head + std::string(40, 'f') + "tail").substr(0, 255));
}

TEST_F(OutputTest, PlainTextGoesToCallerAndScreenWithoutTheTimeCheck) {
  ConnectCaller();
  SendText("Hello\r\n");
  EXPECT_EQ(line.Received(), "Hello\r\n");
  EXPECT_EQ(ScreenText(1, 1, 5), "Hello");
  EXPECT_EQ(CursorRow(), 2);
  // Local sessions send nothing to the line.
  LocalSession = true;
  SendText("Quiet");
  EXPECT_EQ(line.Received(), "");
  EXPECT_EQ(ScreenText(2, 1, 5), "Quiet");
}

TEST_F(OutputTest, PlayedPromptTextShowsAndSendsNothing) {
  ConnectCaller();
  SetCursorPosition(5, 7);
  for (const std::string& text : {std::string("\xF0plain"), "\xF0" + kMacro + "3", std::string("\xF0\x1b[2J")}) {
    SendText(text);
    EXPECT_EQ(line.Received(), "");
    EXPECT_EQ(ScreenText(1), std::string(80, ' '));
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(CursorCol(), 7);
  }
}

// The first CheckTimeLeft of a run passes its minute gate and takes a minute off, which
// shows whether a text ran the time check; a child process is a fresh run.
TEST_F(OutputTest, OnlyMacroOrAnsiTextsRunTheTimeCheck) {
  ConnectCaller();
  struct Case {
    std::string text;
    int exit_code;  // 1: a minute was taken, 2: not
  } cases[] = {
      {"\xF0plain", 2}, {"plain", 2}, {"\xF0" + kMacro + "3", 1}, {"\x1b[0m", 1}, {"\xF0\x1b[0m", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          CurrentUser.TimeLeft = 100;
          SendText(c.text);
          std::_Exit(CurrentUser.TimeLeft == 99 ? 1 : 2);
        },
        ::testing::ExitedWithCode(c.exit_code), "")
        << "text " << c.text.substr(1);
  }
}

TEST_F(OutputTest, PlayedPromptTextStillChecksTheCarrier) {
  ConnectCaller();
  EXPECT_EXIT(
      {
        line.DropCarrier();
        SendText("\xF0plain");
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(OutputTest, AnsiTextEndingOnRow25ScrollsTwoLinesAndRewritesBothStatusLines) {
  WriteDirect(23, 1, "MARK", kLightGreyOnBlack);
  WriteDirect(24, 1, "old status", kLightGreyOnBlack);
  SetCursorPosition(23, 1);
  SendText("\x1b[25;1Hbottom");
  EXPECT_EQ(ScreenText(21, 1, 4), "MARK");
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 23);
  EXPECT_EQ(CursorCol(), 1);
  std::string status = "2  JOHN DOE From: SPRINGFIELD, IL  Comp: IBM PC";
  EXPECT_EQ(ScreenText(24, 1, 60), status + std::string(60 - status.size(), ' '));
  long age = (std::atol(DateStr().substr(6, 2).c_str()) - 60 + 100) % 100;  // born in 1960
  std::string info = "(555)555-1234  Age:" + std::to_string(age) + "  S=20  UL=3  DL=7";
  EXPECT_EQ(ScreenText(25), info + std::string(80 - info.size(), ' '));
  EXPECT_EQ(ReadCell(25, 1).attr, MakeAttribute(15, 1));
}

TEST(CallerAge, TwoDigitYearsApartAreAlwaysZeroTo99) {
  int yy = std::atoi(DateStr().substr(6, 2).c_str());
  auto dob = [](int year) {
    char text[16];
    std::snprintf(text, sizeof text, "01-01-%02d", (year + 100) % 100);
    return std::string(text);
  };
  EXPECT_EQ(CallerAge(dob(yy)), 0);
  EXPECT_EQ(CallerAge(dob(yy - 36)), 36);  // born in 1990, seen in 2026 (two digits cross 00)
  EXPECT_EQ(CallerAge(dob(yy + 1)), 99);
}

TEST_F(OutputTest, AnsiTextEndingOnRow24ScrollsOneLine) {
  WriteDirect(23, 1, "MARK", kLightGreyOnBlack);
  SetCursorPosition(23, 1);
  SendText("\x1b[24;1H");
  EXPECT_EQ(ScreenText(22, 1, 4), "MARK");
  EXPECT_EQ(CursorRow(), 23);
  EXPECT_EQ(ScreenText(24, 1, 10), "2  JOHN DO");
}

TEST_F(OutputTest, StatusLineShowsSixtyCharactersAndTheIndicators) {
  std::string text(70, 'x');
  text.replace(0, 10, "0123456789");
  ShowStatusLine(text);
  EXPECT_EQ(ScreenText(24, 1, 60), text.substr(0, 60));
  EXPECT_EQ(ScreenText(24, 61, 20), std::string(20, ' '));
  EXPECT_EQ(ReadCell(24, 80).attr, MakeAttribute(15, 1));

  NodeState.PrinterToggle = NodeState.KeyboardLock = true;
  NodeState.AlarmToggle = NodeState.AvailableToggle = true;
  RedrawStatusLine();
  EXPECT_EQ(ScreenText(24, 1, 60), text.substr(0, 60));
  EXPECT_EQ(ScreenText(24, 61, 20), "Prnt Kybd Beep Avail");
  NodeState.KeyboardLock = false;
  RedrawStatusLine();
  EXPECT_EQ(ScreenText(24, 61, 20), "Prnt      Beep Avail");
}

TEST_F(OutputTest, StatusLinesWithoutACallerAndWithTheNodeNumber) {
  UserNumber = 0;
  ShowInfoLine("stale");
  RefreshStatusLines();
  EXPECT_EQ(ScreenText(24, 1, 20), "User logging in...  ");
  EXPECT_EQ(ScreenText(25), std::string(80, ' '));

  UserNumber = 1;
  SetNodeCommandLine(ParseCommandLine({"02"}));
  RefreshStatusLinesWithNumber();
  EXPECT_EQ(ScreenText(24, 1, 12), "2  JOHN DOE ");
  RefreshStatusLines();
  EXPECT_EQ(ScreenText(24, 1, 12), "02  JOHN DOE");
}

TEST_F(OutputTest, WriteAtGoesStraightToVideoMemory) {
  SetCursorPosition(3, 4);
  uint8_t attr_before = CrtTextAttr();
  WriteAt(10, 75, "abcdefghij", 0x1E);
  EXPECT_EQ(ScreenText(10, 75, 6), "abcdef");
  EXPECT_EQ(ScreenText(11, 1, 4), "ghij");  // on as video memory is laid out
  EXPECT_EQ(ReadCell(10, 75).attr, 0x1E);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorCol(), 4);
  EXPECT_EQ(CrtTextAttr(), attr_before);
}

class ConsoleModeTest : public TermTest {
  std::vector<std::string> NodeParameters() const override { return {"2", "Con"}; }
};

TEST_F(ConsoleModeTest, WriteAtGoesThroughTheConsoleChannelAndNeverScrolls) {
  NodeConfig.TextColour = 14;
  WriteDirect(1, 1, "top", kLightGreyOnBlack);
  ShowInfoLine(std::string(85, 'i'));
  EXPECT_EQ(ScreenText(25, 1, 79), std::string(79, 'i'));
  EXPECT_EQ(ReadCell(25, 80).ch, ' ');
  EXPECT_EQ(ReadCell(25, 1).attr, MakeAttribute(15, 1));
  EXPECT_EQ(ScreenText(1, 1, 3), "top");  // nothing scrolled
  EXPECT_EQ(CursorRow(), 25);             // the cursor stays behind the text
  EXPECT_EQ(CursorCol(), 80);
  ScreenRect window = CrtWindowRect();
  EXPECT_EQ(window.top, 1);
  EXPECT_EQ(window.bottom, 23);
  EXPECT_EQ(CrtTextAttr(), MakeAttribute(14, 0));

  WriteAt(5, 70, "0123456789ABCDEF", 0x1F);
  EXPECT_EQ(ScreenText(5, 70, 11), "0123456789A");
  EXPECT_EQ(ScreenText(6, 1, 5), std::string(5, ' '));
}

TEST(OutputServicesTest, DateTimeAndMinuteOfDayFromTheClock) {
  // A fresh process, whose clock starts from ZUN_CLOCK.
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_EXIT(
      {
        setenv("ZUN_CLOCK", "1989-07-05T09:05:03", 1);
        setenv("ZUN_CLOCK_RATE", "0.001", 1);
        bool ok = DateStr() == "07-05-89" && TimeStr() == "09:05:03" && MinuteOfDay() == 545;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(OutputServicesTest, NumberTextAndFileExists) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"}, {-0.2, "0"}, {2.5, "3"}, {-2.5, "-3"}, {1234567.4, "1234567"}};
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;

  TermBoard board;
  board.Write("ABCDEFGHIJKLMNOP.TXT", "x");
  EXPECT_TRUE(FileExists("ABCDEFGHIJKLMNOP.TXTXXXXX"));  // only the first 20 count
  EXPECT_TRUE(FileExists("abcdefghijklmnop.txt"));
  EXPECT_FALSE(FileExists("MISSING.TXT"));
  EXPECT_FALSE(FileExists("D"));  // a directory is no file
}

}  // namespace
}  // namespace zun
