#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "caller/wait_until.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

const std::string kDown = "\x1b[B";
const std::string kF1 = "\x1bOP", kF2 = "\x1bOQ", kF3 = "\x1bOR";

// The screen's attributes as ZUN_SCREEN_ATTR dumps them: 25 lines of 80 hex pairs.
int AttrAt(const BoardDir& dir, int row, int col) {
  std::ifstream in(dir.File("attr.txt"));
  std::string line;
  for (int r = 1; std::getline(in, line); ++r)
    if (r == row && line.size() >= size_t(col) * 2) return std::stoi(line.substr(size_t(col - 1) * 2, 2), nullptr, 16);
  return -1;
}

std::map<std::string, std::string> Env(const BoardDir& dir, const std::string& clock = "2026-12-22T10:00:00",
                                       const std::string& rate = "1") {
  return {{"ZUN_CLOCK", clock}, {"ZUN_CLOCK_RATE", rate}, {"ZUN_SCREEN_ATTR", dir.File("attr.txt")},
          {"ZUN_SPEAKER", dir.File("speaker.log")}};
}

// A node state record with the toggles and a last caller, as a previous run leaves it.
void WriteNodeState(const BoardDir& dir, bool printer, bool available, bool alarm, const std::string& caller) {
  std::string rec(65, '\0');
  rec[0] = printer, rec[1] = available, rec[2] = alarm;
  rec[6] = char(caller.size());
  rec.replace(7, caller.size(), caller);
  rec[47] = 8;
  rec.replace(48, 8, "12-21-26");
  rec[56] = 8;
  rec.replace(57, 8, "21:15:00");
  dir.Write("ZUN1.REC", rec);
}

class WaitingScreen : public ::testing::Test {
 protected:
  void SetUp() override { dir.MakeStarterBoard(1); }
  BoardDir dir;
};

TEST_F(WaitingScreen, ShowsTheBoardTheClockTheStateAndTheLastCaller) {
  WriteNodeState(dir, true, false, true, "JOHN DOE");
  dir.SetConfig(1, {"SystemName = \"THE TEST BOARD\""});
  NodeRun node(dir, {"1", "/L"}, Env(dir));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  EXPECT_EQ(node.Row(2).substr(1, 11), "Version 2.0");
  EXPECT_NE(node.Row(2).find("Compiled 07/19/89"), std::string::npos);
  EXPECT_EQ(node.Row(3).find("THE TEST BOARD"), 40u - 7 - 1);  // centred on column 40
  EXPECT_NE(node.Row(20).find("Last Caller: JOHN DOE on 12-21-26 at 21:15:00"), std::string::npos);
  std::string row22 = node.Row(22);
  EXPECT_EQ(row22.substr(2, 21), "Ready for calls      ");
  EXPECT_EQ(row22.substr(26, 8), "12-22-26");
  EXPECT_EQ(row22.substr(37, 3), "10:");
  EXPECT_NE(row22.find("Printer"), std::string::npos);
  EXPECT_NE(row22.find("Alarm"), std::string::npos);
  EXPECT_EQ(row22.find("Available"), std::string::npos);
  EXPECT_NE(node.Row(6).find("Local sysop login"), std::string::npos);
  EXPECT_NE(node.Row(17).find("Other Program #2"), std::string::npos);
}

TEST_F(WaitingScreen, DownTwelveTimesComesBackToTheFirstItem) {
  NodeRun node(dir, {"1", "/L"}, Env(dir));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  EXPECT_EQ(AttrAt(dir, 6, 5), 0x71);  // blue on light grey
  for (int i = 0; i < 11; ++i) node.Keys(kDown);
  EXPECT_TRUE(WaitUntil([&] { return AttrAt(dir, 17, 5) == 0x71; }));
  EXPECT_EQ(AttrAt(dir, 6, 5), 0x1F);
  node.Keys(kDown);
  EXPECT_TRUE(WaitUntil([&] { return AttrAt(dir, 6, 5) == 0x71; }));
  EXPECT_EQ(AttrAt(dir, 17, 5), 0x1F);
}

TEST_F(WaitingScreen, MultiNodeSwitchDrawsOnBlack) {
  NodeRun node(dir, {"1", "/MU", "/L"}, Env(dir));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  // White on black: "/M" is found inside "/MU".
  EXPECT_TRUE(WaitUntil([&] { return AttrAt(dir, 2, 2) == 0x0F; })) << AttrAt(dir, 2, 2);
}

TEST_F(WaitingScreen, BlanksAfterTheIdleTimeAndAnyKeyRestores) {
  dir.SetConfig(1, {"BlankAfter = 60"});
  NodeRun node(dir, {"1", "/L"}, Env(dir, "2026-12-22T10:00:00", "60"));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  // After 60 emulated seconds (one real second) the screen goes black.
  EXPECT_TRUE(WaitUntil([&] { return AttrAt(dir, 2, 2) == 0x00 && AttrAt(dir, 22, 3) == 0x00; }, 10000));
  node.Keys(kDown);
  EXPECT_TRUE(WaitUntil([&] { return AttrAt(dir, 2, 2) == 0x1F; }));
  EXPECT_TRUE(WaitUntil([&] { return AttrAt(dir, 7, 5) == 0x71; }));  // the key still moved the selection
}

TEST_F(WaitingScreen, WithNoBlankingTimeTheClockStandsStillAlsoAfterAKey) {
  dir.SetConfig(1, {"BlankAfter = 0"});
  NodeRun node(dir, {"1", "/L"}, Env(dir, "2026-12-22T10:00:00", "600"));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  std::string before = node.Row(22);
  node.Keys(kDown);
  ASSERT_TRUE(WaitUntil([&] { return AttrAt(dir, 7, 5) == 0x71; }));  // the key was taken
  // A window in which the clock must not move: 150 ms are 90 emulated seconds.
  EXPECT_FALSE(WaitUntil([&] { return node.Row(22) != before; }, 150));
  EXPECT_EQ(AttrAt(dir, 2, 2), 0x1F);  // never blanked either
}

TEST_F(WaitingScreen, TwoEventsLockAtTheMinuteAndTheFirstRunsAtItsSecond) {
  dir.SetConfig(1, {"EventTime[1] = \"02:00:00\"", "EventCommand[1] = \"NIGHTLY  \"",
                    "EventTime[2] = \"02:00:30\"", "EventCommand[2] = \"OTHER\""});
  NodeRun node(dir, {"1", "/L"}, Env(dir, "2026-12-22T01:59:57", "2"));
  EXPECT_EQ(node.Wait(8000), 8);
  EXPECT_EQ(dir.Read("BATCH1.BAT"), "ECHO OFF\r\nCLS\r\nNIGHTLY\r\n");
  EXPECT_TRUE(dir.Exists("RR1.8"));
  EXPECT_NE(node.Row(22).find("Running Event..."), std::string::npos);
}

TEST_F(WaitingScreen, EscWithNoPasswordLeavesWithTheMarkers) {
  NodeRun node(dir, {"1", "/L"}, Env(dir));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  node.Keys("\x1b");
  EXPECT_EQ(node.Wait(), 6);
  EXPECT_TRUE(dir.Exists("ZUN1.OUT"));
  EXPECT_TRUE(dir.Exists("RR1.6"));
  EXPECT_EQ(node.Screen().find("Password:"), std::string::npos);
}

TEST_F(WaitingScreen, WrongSysopPasswordSoundsTheSirenAndEndsWithOne) {
  dir.SetConfig(1, {"SysopPassword = \"SECRET\"", "AlarmStepDelay = 1"});
  NodeRun node(dir, {"1", "/L"}, Env(dir, "2026-12-22T10:00:00", "20"));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  node.Keys("\r");
  ASSERT_TRUE(node.WaitForText("Password:"));
  node.Keys("wrong\r");
  EXPECT_EQ(node.Wait(10000), 1);
  EXPECT_NE(node.Screen().find("      A C C E S S    D E N I E D      "), std::string::npos);
  std::istringstream log(dir.Read("speaker.log"));
  std::string line;
  int sweeps = 0;
  while (std::getline(log, line)) sweeps += line.rfind("2000 ", 0) == 0;
  EXPECT_EQ(sweeps, 5);
  EXPECT_FALSE(dir.Exists("RR1.6"));
}

TEST_F(WaitingScreen, RightPasswordInAnyCaseIsAccepted) {
  dir.SetConfig(1, {"ExitPassword = \"Secret\""});
  NodeRun node(dir, {"1", "/L"}, Env(dir));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  node.Keys("\x1b");
  ASSERT_TRUE(node.WaitForText("Password:"));
  node.Keys("SECRET\r");
  EXPECT_EQ(node.Wait(), 6);
}

TEST_F(WaitingScreen, OtherProgramTwoWritesItsBatchFile) {
  NodeRun node(dir, {"1", "/L"}, Env(dir));
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  for (int i = 0; i < 11; ++i) node.Keys(kDown);
  node.Keys("\r");
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_EQ(dir.Read("NEXTDO1.BAT"), "ECHO OFF\r\nCLS\r\nBF2\r\n");
  EXPECT_TRUE(dir.Exists("RR1.9"));
}

TEST_F(WaitingScreen, TogglesSurviveAnExitAndARestart) {
  {
    NodeRun node(dir, {"1", "/L"}, Env(dir));
    ASSERT_TRUE(node.WaitForText("Ready for calls"));
    node.Keys(kF1 + kF2 + kF3);
    for (int i = 0; i < 3; ++i) node.Keys(kDown);
    node.Keys("\r");  // Exit with line open
    ASSERT_EQ(node.Wait(), 6);
  }
  NodeRun again(dir, {"1", "/L"}, Env(dir));
  ASSERT_TRUE(again.WaitForText("Ready for calls"));
  std::string row22 = again.Row(22);
  EXPECT_NE(row22.find("Printer"), std::string::npos);
  EXPECT_NE(row22.find("Alarm"), std::string::npos);
  EXPECT_NE(row22.find("Available"), std::string::npos);
}

}  // namespace
}  // namespace zun
