// The sysop's keys while InputLine waits: F1 and F2 throw the caller off, F5-F8 switch
// the indicators, the arrows change time and level, and "/Z" disables what it should.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

// Queues sysop keys with StuffKey before calling InputLine, which then finds them waiting and acts
// on them while it collects the line. Enter comes last where the call should return, since it ends
// the input. Keys that throw the caller off are tried in a child process; the other effects are
// read from NodeState, CurrentUser and the status rows 24 and 25.
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41, kF8 = 0x42;
constexpr uint8_t kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50;
constexpr uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74;

// A zero character marks the key as extended, so the scan code alone tells which key it is.
void PressExtended(uint8_t scan) { StuffKey(PcKey{0, scan}); }
void PressEnter() { StuffKey(PcKey{'\r', 0}); }

// Node "02": files and status lines use the suffix "02", a level change shows the
// number 2, so the two can be told apart.
class SysopKeysTest : public TermTest {
 protected:
  // Called from SetUp, not from a constructor, so the override is in force when the node's suffix
  // and file names are set.
  std::vector<std::string> NodeParameters() const override { return {"02"}; }
  void SetUp() override {
    TermTest::SetUp();
    EchoInput = true;
    AtMenuPrompt = false;
    // The size must be 91 for indexes 89 and 90 to exist; these hold the texts expected after F1
    // and F2.
    std::vector<std::string> prompts(91, "");
    prompts[89] = "Goodbye from the sysop.";
    prompts[90] = "You are locked out.";
    UsePrompts(prompts);
  }
};

TEST_F(SysopKeysTest, F1AndF2EndTheCallWithTheirLogLineAndPrompt) {
  struct Case {
    uint8_t key;
    std::string log_text, prompt;
    uint8_t lockout;
  } cases[] = {
      {kF1, "Instant Logoff by F1", "Goodbye from the sysop.", 0},
      {kF2, "Instant Lockout by F2", "You are locked out.", 1},
  };
  board.ShareWithChild();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log_text);
    board.Write("AUDIT02.TXT", "");
    // Writes the user file anew for each case, because the child's ending saves its changed record
    // there.
    SetCaller(TestCaller(), 1);
    ConnectCaller();
    ReportAtExit();
    // Exit code 9 would mean that InputLine returned; the ending itself gives 0. The pattern also
    // fixes the order of what the caller gets: the input prompt, then the farewell between blank
    // lines.
    EXPECT_EXIT(
        {
          PressExtended(c.key);
          InputLine("Go");
          std::_Exit(9);
        },
        ::testing::ExitedWithCode(0), "caller: \\[Go \r\n\r\n" + c.prompt + "\r\n\r\n\\]");
    std::string log = board.Read("AUDIT02.TXT");
    EXPECT_TRUE(std::regex_search(
        log, std::regex("\\{\\*\\} " + c.log_text +
                        " at \\d\\d:\\d\\d:\\d\\d on \\d\\d-\\d\\d-\\d\\d \\{\\*\\}\r\n")))
        << log;
    EXPECT_TRUE(board.Exists("ZUN02.REC"));
    UserRecord saved = SavedCaller();
    EXPECT_EQ(saved.Lockout, c.lockout);
    EXPECT_EQ(saved.LastCall, DateStr());
    line.Disconnect();
  }
}

TEST_F(SysopKeysTest, FunctionKeysFiveToEightSwitchTheIndicators) {
  struct Case {
    uint8_t key;
    bool NodeStateRecord::*toggle;
    int column;
    std::string indicator;
  } cases[] = {
      {kF5, &NodeStateRecord::PrinterToggle, 61, "Prnt "},
      {kF6, &NodeStateRecord::KeyboardLock, 66, "Kybd "},
      {kF7, &NodeStateRecord::AlarmToggle, 71, "Beep "},
      {kF8, &NodeStateRecord::AvailableToggle, 76, "Avail"},
  };
  // The indicators share row 24 with this text, which must survive each switch.
  ShowStatusLine("status");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indicator);
    PressExtended(c.key);
    PressEnter();
    // The function key must leave nothing in the line.
    EXPECT_EQ(InputLine(""), "");
    EXPECT_TRUE(NodeState.*c.toggle);
    EXPECT_EQ(ScreenText(24, c.column, 5), c.indicator);
    EXPECT_EQ(ScreenText(24, 1, 7), "status ");

    PressExtended(c.key);
    PressEnter();
    InputLine("");
    EXPECT_FALSE(NodeState.*c.toggle);
    EXPECT_EQ(ScreenText(24, c.column, 5), "     ");
  }
}

TEST_F(SysopKeysTest, ArrowsChangeTimeAndLevelAndOnlyLevelsAreRedrawn) {
  struct Case {
    uint8_t key;
    int16_t time_left, level;
  } cases[] = {
      {kUp, 65, 20},     {kDown, 55, 20},     {kRight, 60, 21},
      {kLeft, 60, 19},   {kCtrlRight, 60, 99}, {kCtrlLeft, 60, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    CurrentUser = TestCaller();
    // Clears the status rows, so a redraw seen below comes from this case's key.
    ResetSessionConsole();
    PressExtended(c.key);
    StuffKey(PcKey{'x', 0});
    PressEnter();
    int16_t before = CurrentUser.TimeLeft;  // the minute check may take one on the way
    EXPECT_EQ(InputLine(""), "x");
    // For the up arrow the change is 65 - 60 = 5: starting from 60, both 65 and 64 pass, the
    // latter if a minute ran out meanwhile.
    EXPECT_LE(CurrentUser.TimeLeft, before + (c.time_left - 60));
    EXPECT_GE(CurrentUser.TimeLeft, before + (c.time_left - 60) - 1);
    EXPECT_EQ(CurrentUser.SecLevel, c.level);
    if (c.level != 20) {
      EXPECT_EQ(ScreenText(24, 1, 12), "2  JOHN DOE ");
      EXPECT_NE(ScreenText(25).find("  S=" + std::to_string(c.level) + "  UL="),
                std::string::npos);
    } else {
      EXPECT_EQ(ScreenText(24), std::string(80, ' '));
    }
  }
}

class SysopKeysUnderZTest : public SysopKeysTest {
 protected:
  std::vector<std::string> NodeParameters() const override { return {"02", "/Z"}; }
};

// F5 is queued after the session keys, so its indicator shows that they were read and passed over.
// Level 20 shows that Ctrl-Left, which would have set 10, did nothing. The results go to stderr
// because the child's memory is out of the parent's reach.
TEST_F(SysopKeysUnderZTest, SessionKeysDoNothingButTheIndicatorsStillSwitch) {
  // Were F1 to act, the child would end with code 0 instead of 7.
  EXPECT_EXIT(
      {
        for (uint8_t key : {kF1, kF2, kUp, kDown, kRight, kCtrlLeft, kF5}) PressExtended(key);
        StuffKey(PcKey{'x', 0});
        PressEnter();
        int16_t before = CurrentUser.TimeLeft;
        std::string got = InputLine("");
        std::fprintf(stderr, "line %s, minutes %+d, level %d, printer %d, indicator [%s]\n",
                     got.c_str(), CurrentUser.TimeLeft - before, CurrentUser.SecLevel,
                     int(NodeState.PrinterToggle), ScreenText(24, 61, 5).c_str());
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7),
      "line x, minutes (\\+0|-1), level 20, printer 1, indicator \\[Prnt \\]");
}

}  // namespace
}  // namespace zun
