// The command loop in a remote session: the screens and prompts, the slot search with
// the level check, and the loop's own commands, as the caller receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "nodes/nodes.h"
#include "pc/dosfs.h"

namespace zun {
namespace {

using Steps = std::vector<CallerConversation::Step>;

// The minutes left change at the session's first minute check.
const char kPrompt[] = "<29>General<30> ";

// At the next menu prompt the caller types the line.
CallerConversation::Step AtPrompt(const std::string& typed) { return {"<30> ", typed + "\r"}; }

class CommandLoopTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Write("TEXT/NOV.MNU", "novice first line\r\nNOVICE SCREEN\r\n");
    Write("TEXT/EXP.MNU", "expert first line\r\nEXPERT SCREEN\r\n");
    Write("TEXT/LOGOFF.TXT", "Thanks for calling\r\n");
  }
  // NOV.MNU and EXP.MNU as the screens, the given commands, and Q to log off.
  void UseMenu(std::vector<std::string> commands, const std::string& prompt_line = "") {
    std::vector<std::string> lines;
    if (!prompt_line.empty()) lines.push_back(prompt_line);
    std::string header = "NOV.MNU";
    header += std::string(39 - header.size(), ' ') + "EXP.MNU";
    lines.push_back(header);
    for (const std::string& c : commands) lines.push_back(c);
    lines.push_back(CommandLineOf("Q", 14, 0, "Goodbye"));
    WriteMenu("MAIN.DEF", lines);
    LoadMenu("MAIN.DEF");
  }
  std::string Log() {
    FlushLog();
    return Read("AUDIT1.TXT");
  }
};

TEST_F(CommandLoopTest, KeysMatchUpperCasedAndTheFirstMatchingSlotDecides) {
  UseMenu({CommandLineOf("r", 1, 0, "Read Messages"), CommandLineOf("S", 1, 50, "Sysop Only"),
           CommandLineOf("S", 1, 0, "Second S"), CommandLineOf("Z", 0, 0, "Zero Echo"),
           CommandLineOf("Z", 1, 0, "~Quiet")});
  std::string got = RunLoop({AtPrompt("R"), AtPrompt("s"), AtPrompt("z"), AtPrompt("nothing here"), AtPrompt("Q")});
  // The typed key is rubbed out and replaced by the command's name.
  EXPECT_NE(got.find("<30> R\b \bRead Messages\r\n"), std::string::npos) << got;
  // Too low for the first S: the second is never tried.
  EXPECT_NE(got.find("<30> s\b \b<33>\r\n<34>\r\n<28>"), std::string::npos) << got;
  EXPECT_EQ(got.find("Second S"), std::string::npos);
  // The code-0 slot echoes and the search goes on to the next Z, whose "~" text is not shown.
  EXPECT_NE(got.find("<30> z\b \bZero Echo\r\n\r\nexpert first line"), std::string::npos) << got;
  EXPECT_EQ(got.find("Quiet"), std::string::npos);
  EXPECT_NE(got.find("<30> nothing here\r\n\r\n<35>\r\n\r\n<28>"), std::string::npos) << got;
}

TEST_F(CommandLoopTest, CodeZeroSlotAloneEchoesAndThenTheCommandIsUnknown) {
  UseMenu({CommandLineOf("Z", 0, 0, "Zero Echo")});
  std::string got = RunLoop({AtPrompt("Z"), AtPrompt("Q")});
  EXPECT_NE(got.find("Zero Echo\r\n\r\n\r\n<35>\r\n\r\n"), std::string::npos) << got;
}

TEST_F(CommandLoopTest, ScreensFollowTheHelpLevelAndAnEmptyLineOnlyPromptsAgain) {
  UseMenu({CommandLineOf("X", 9, 0, "Short/Full Menus"), CommandLineOf("Y", 1, 0, "Nothing")});
  std::string got = RunLoop({AtPrompt(""), AtPrompt("?"), AtPrompt("Y"), AtPrompt("X"), AtPrompt("Q")});
  // The session's first screen line is swallowed, once.
  EXPECT_EQ(Count(got, "expert first line"), 1u) << got;
  EXPECT_EQ(Count(got, "novice first line"), 2u) << got;
  EXPECT_NE(got.find("EXPERT SCREEN\r\n<28>"), std::string::npos) << got;
  EXPECT_NE(got.find(std::string(kPrompt) + "\r\n<28>"), std::string::npos) << got;  // no screen after ""
  EXPECT_NE(got.find(std::string(kPrompt) + "?\r\nnovice first line"), std::string::npos) << got;
  // "?" stays in force after a command; code 9 goes back to expert.
  EXPECT_EQ(Count(got, "NOVICE SCREEN"), 2u);
  EXPECT_EQ(Count(got, "EXPERT SCREEN"), 2u);
  EXPECT_EQ(SavedCaller().HelpLev, 1);
}

TEST_F(CommandLoopTest, PromptIsTheColourPromptForColourCallersThenTheOverride) {
  Write("MAIN.ANS", "\x1b[33mCOLOUR>\r\n");
  UseMenu({}, "@Pick one:");
  UserRecord colour = SampleCaller();
  colour.Option2 = "C";
  SetCaller(colour);
  std::string got = RunLoop({{"COLOUR> ", "Q\r"}});
  EXPECT_EQ(got.find("Pick one:"), std::string::npos) << got;

  SetCaller(SampleCaller());
  got = RunLoop({{"Pick one: ", "Q\r"}});
  EXPECT_EQ(got.find("COLOUR>"), std::string::npos) << got;
  EXPECT_EQ(got.find("<28>"), std::string::npos) << got;
}

TEST_F(CommandLoopTest, GoToMenuByArgumentOrTypedNameButNeverOutsideTheBoard) {
  UseMenu({CommandLineOf("G", 18, 0, "Go"), CommandLineOf("B", 18, 0, "Bulletins", "SUB\\BULL.DEF")});
  WriteMenu("MAIN.GO", {"GO.MNU x", CommandLineOf("W", 1, 0, "In MAIN.GO"), CommandLineOf("G", 18, 0, "Go"),
                        CommandLineOf("Q", 14, 0, "Goodbye")});
  WriteMenu("G.GO", {"G.MNU x", CommandLineOf("V", 1, 0, "In G.GO"), CommandLineOf("B", 18, 0, "Back", "MAIN.DEF")});
  WriteMenu("SUB/X.GO", {"X.MNU x", CommandLineOf("Q", 14, 0, "Goodbye")});
  WriteMenu("SUB/BULL.DEF", {"B.MNU x", CommandLineOf("U", 1, 0, "In BULL.DEF"), CommandLineOf("Q", 14, 0, "Bye")});
  std::string got = RunLoop({AtPrompt("G SUB\\X"), AtPrompt("G SUB/X"), AtPrompt("G C:X"), AtPrompt("G NOPE"),
                             AtPrompt("G MAIN"), AtPrompt("W"), AtPrompt("G"), AtPrompt("V"), AtPrompt("B"),
                             AtPrompt("B"), AtPrompt("U"), AtPrompt("Q")});
  EXPECT_EQ(Count(got, "Invalid Menu Name.\r\n"), 4u) << got;
  EXPECT_NE(got.find("In MAIN.GO"), std::string::npos) << got;
  EXPECT_NE(got.find("In G.GO"), std::string::npos) << got;
  // The sysop's argument may hold a path.
  EXPECT_NE(got.find("In BULL.DEF"), std::string::npos) << got;
  EXPECT_EQ(CurrentMenuName, "SUB\\BULL.DEF");
  std::string log = Log();
  EXPECT_NE(log.find("Switched to menu: MAIN.GO\r\nSwitched to menu: G.GO\r\nSwitched to menu: MAIN.DEF\r\n"
                     "Switched to menu: SUB\\BULL.DEF\r\n"),
            std::string::npos)
      << log;
}

TEST_F(CommandLoopTest, LogOffShowsTheFileHangsUpAndSavesRecordLogAndNodeState) {
  UseMenu({CommandLineOf("X", 9, 0, "Short/Full Menus")});
  NodeState.CallCount = 7;
  std::string got = RunLoop({AtPrompt("X"), AtPrompt("Q")});
  EXPECT_NE(got.find("<30> Q\b \bGoodbye\r\nThanks for calling\r\n"), std::string::npos) << got;
  EXPECT_FALSE(ComIsOpen());
  EXPECT_FALSE(line.peer().Outputs() & kComOutDtr);
  EXPECT_EQ(got.find("+++"), std::string::npos);
  EXPECT_EQ(SavedCaller().HelpLev, 3);  // the toggle reached the user file
  std::string log = Log();
  EXPECT_NE(log.find("Normal logoff at 12:0"), std::string::npos) << log;
  EXPECT_NE(log.find(" on 01-02-90\r\n"), std::string::npos) << log;
  std::string rec = Read("ZUN1.REC");
  ASSERT_EQ(rec.size(), kNodeStateSize);
  EXPECT_EQ(UnpackNodeState(reinterpret_cast<const uint8_t*>(rec.data())).CallCount, 7);
}

// The record was renamed under the session (the editor): the log-off's save is refused
// while the caller is still on line, so they are told, and the log names the refusal.
TEST_F(CommandLoopTest, RefusedSaveAtLogOffReachesTheCallerAndIsLoggedAsARefusal) {
  board.ShareWithChild();
  UseMenu({});
  CurrentUser.Name = "SOMEBODY ELSE";
  static CallerConversation* caller = &line;
  EXPECT_EXIT(
      {
        AtProgramExit([] {
          caller->Stop();
          std::fprintf(stderr, "caller: [%s]\n", caller->Transcript().c_str());
        });
        RunLoop({AtPrompt("Q")});
      },
      ::testing::ExitedWithCode(3),
      "caller: \\[(.|\n)*Thanks for calling\r\n\r\nERROR: Attempted ZUN.USR Corrupt - Please tell sysop\\.\r\n");
  std::string log = Log();
  EXPECT_NE(log.find("ERROR: Software Attempted to Corrupt ZUN.USR! - Aborting..."), std::string::npos) << log;
  EXPECT_EQ(log.find("Carrier Dropped"), std::string::npos) << log;
  EXPECT_EQ(SavedCaller().Name, SampleCaller().Name);
}

TEST_F(CommandLoopTest, LogOffTakesAModemThatIgnoresDtrBackToCommandModeToHangUp) {
  UseMenu({});
  line.ignore_dtr = true;
  std::string got = RunLoop({AtPrompt("Q")});
  size_t escape = got.find("+++");
  ASSERT_NE(escape, std::string::npos) << got;
  EXPECT_NE(got.find("ATH0\r\n\r\n", escape), std::string::npos) << got;
  EXPECT_FALSE(ComIsOpen());
  EXPECT_NE(Log().find("Normal logoff at "), std::string::npos);
}

TEST_F(CommandLoopTest, BackViewShowsLastLineFirstWithMorePrompts) {
  std::string file;
  for (int k = 1; k <= 50; ++k) file += "line " + std::to_string(k) + "\r\n";
  Write("LONG.TXT", file);
  UseMenu({CommandLineOf("V", 25, 0, "View", "LONG.TXT")});
  std::string got = RunLoop({AtPrompt("V"), {"<2>", "n"}, {"<1>", "x"}, AtPrompt("Q")});
  // Lines 50 to 28 make the first page of a remote session; after "N" no more prompts.
  size_t first = got.find("line 50\r\r\nline 49\r\r\n");
  size_t more = got.find("line 28\r\r\n<2>\r   \rline 27\r\r\n");
  size_t last = got.find("line 2\r\r\nline 1\r\r\n<1>");
  EXPECT_NE(first, std::string::npos) << got;
  EXPECT_NE(more, std::string::npos) << got;
  EXPECT_NE(last, std::string::npos) << got;
  EXPECT_EQ(Count(got, "<2>"), 1u);
  EXPECT_NE(Log().find("LONG.TXT Backviewed.\r\n"), std::string::npos);
}

TEST_F(CommandLoopTest, BackViewStopsAtSAndShowsTheLogWithItsOwnLineFirst) {
  std::string file;
  for (int k = 1; k <= 30; ++k) file += "line " + std::to_string(k) + "\r\n";
  Write("MID.TXT", file);
  UseMenu({CommandLineOf("V", 25, 0, "View", "MID.TXT"), CommandLineOf("A", 25, 0, "Audit", "AUDIT1.TXT")});
  std::string got = RunLoop({AtPrompt("V"), {"<2>", "s"}, AtPrompt("A"), {"<1>", "x"}, AtPrompt("Q")});
  EXPECT_NE(got.find("line 8\r\r\n<2>"), std::string::npos) << got;
  EXPECT_EQ(got.find("line 7\r"), std::string::npos) << got;
  // The log was flushed first, so the line about this very view is the newest one.
  EXPECT_NE(got.find("Audit\r\nAUDIT1.TXT Backviewed.\r\r\nMID.TXT Backviewed.\r\r\n"), std::string::npos) << got;
}

TEST_F(CommandLoopTest, BackViewOfTinyFilesAndALastLineWithoutLineEnd) {
  Write("TWO.TXT", "A\n");
  Write("ONE.TXT", "B");
  Write("OPEN.TXT", "ab\r\ncd");
  Write("EMPTY.TXT", "");
  UseMenu({CommandLineOf("V1", 25, 0, "One", "TWO.TXT"), CommandLineOf("V2", 25, 0, "Two", "ONE.TXT"),
           CommandLineOf("V3", 25, 0, "Three", "OPEN.TXT"), CommandLineOf("V4", 25, 0, "Four", "EMPTY.TXT"),
           CommandLineOf("V5", 25, 0, "Five", "MISSING.TXT")});
  std::string got = RunLoop({AtPrompt("V1"), {"<1>", "x"}, AtPrompt("V2"), {"<1>", "x"}, AtPrompt("V3"),
                             {"<1>", "x"}, AtPrompt("V4"), {"<1>", "x"}, AtPrompt("V5"), AtPrompt("Q")});
  EXPECT_NE(got.find("One\r\nA\r\n<1>"), std::string::npos) << got;
  EXPECT_NE(got.find("Two\r\nB\r\n<1>"), std::string::npos) << got;
  EXPECT_NE(got.find("Three\r\ncd\r\nab\r\r\n<1>"), std::string::npos) << got;
  EXPECT_NE(got.find("Four\r\n\r\n<1>"), std::string::npos) << got;
  EXPECT_NE(got.find("Five\r\nexpert first line"), std::string::npos) << got;  // nothing shown, no pause
}

TEST_F(CommandLoopTest, TextFilesByArgumentOrTypedNameThatMustBePlain) {
  Write("TEXT/NEWS", "Today's news\r\n");
  Write("TEXT/BULL1.TXT", "Bulletin one\r\n");
  Write("SECRET.TXT", "not for callers\r\n");
  UseMenu({CommandLineOf("T", 21, 0, "Type a File"), CommandLineOf("1", 15, 0, "Bulletin 1", "BULL1.TXT")});
  std::string got = RunLoop({AtPrompt("1"), {"<1>", "x"}, AtPrompt("T"), {"<88> ", "news\r"}, {"<1>", "x"},
                             AtPrompt("T"), {"<88> ", "..\\SECRET.TXT\r"}, AtPrompt("T"),
                             {"<88> ", "../SECRET.TXT\r"}, AtPrompt("T"), {"<88> ", "\r"}, AtPrompt("Q")});
  EXPECT_NE(got.find("Bulletin 1\r\nBulletin one\r\n<1>"), std::string::npos) << got;
  EXPECT_NE(got.find("news\r\n<141>\r\nToday's news\r\n<1>"), std::string::npos) << got;
  EXPECT_EQ(got.find("not for callers"), std::string::npos) << got;
  EXPECT_EQ(Count(got, "<141>"), 1u);
  std::string log = Log();
  EXPECT_NE(log.find("Text File Read: BULL1.TXT\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Type Text: news\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}

TEST_F(CommandLoopTest, HelpShowsTheTopicListThenTopicsUntilAnEmptyAnswer) {
  Write("TEXT/Menu.Hlp", "Help topics: READ\r\n");
  Write("TEXT/READ.Hlp", "How to read\r\n");
  Write("TEXT/READ.DOC", "Read, the long story\r\n");
  UseMenu({CommandLineOf("H", 22, 0, "Help"), CommandLineOf("HD", 22, 0, "Long Help", ".DOC")});
  std::string got = RunLoop({AtPrompt("H"), {"<66> ", "read\r"}, {"<66> ", "?\r"}, {"<66> ", "\r"},
                             AtPrompt("HD read"), {"<66> ", "\r"}, AtPrompt("Q")});
  EXPECT_NE(got.find("Help\r\nHelp topics: READ\r\n<66> read\r\nHow to read\r\n<66> ?\r\nHelp topics: READ\r\n<66> "),
            std::string::npos)
      << got;
  EXPECT_NE(got.find("Long Help\r\nRead, the long story\r\n<66> "), std::string::npos) << got;
}

class MultiNodeLoopTest : public CommandLoopTest {
  std::vector<std::string> NodeParameters() const override { return {"1", "/MU"}; }
};

TEST_F(MultiNodeLoopTest, NodeMessagesComeBeforeThePromptAndTheStatusNamesTheActivity) {
  Write("MESSAGE.1", "Message from MARY ROE on Node #2:\r\n> hello there\r\n\r\n");
  UseMenu({});
  std::string got = RunLoop({AtPrompt("Q")});
  EXPECT_NE(got.find("EXPERT SCREEN\r\nMessage from MARY ROE on Node #2:\r\n> hello there\r\n"), std::string::npos)
      << got;
  EXPECT_FALSE(DosFileExists("D:\\MESSAGE.1"));
  std::string status = Read("STATUS.1");
  ASSERT_EQ(status.size(), kNodeStatusSize);
  EXPECT_EQ(UnpackNodeStatus(reinterpret_cast<const uint8_t*>(status.data())).Activity, "<27>");
}

}  // namespace
}  // namespace zun
