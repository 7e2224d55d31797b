// LoadMenu and the fixed columns of command lines, on small menu files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"

namespace zun {
namespace {

TEST(MenuColumns, NumbersAreRightAlignedDigitsOrZero) {
  struct Case {
    std::string code_columns;   // columns 10-12
    std::string level_columns;  // columns 14-18
    int code;
    int level;
  };
  const std::vector<Case> cases = {
      {"  5", "   10", 5, 10},      // right-aligned
      {"5  ", "10   ", 0, 0},       // blanks after the digits
      {" 5 ", "  10 ", 0, 0},
      {"x12", "  1x0", 0, 0},       // a letter
      {"   ", "     ", 0, 0},       // empty
      {"255", "32767", 255, 32767}, // the largest of each
      {"300", "   10", 0, 10},      // past one byte: inert, not wrapped round
      {" 12", "99999", 12, 32767},  // past 16 bits: held at the top, still out of reach
      {" 12", "  -10", 12, 0},      // a sign is not a digit
      {" 12", "  4", 12, 4},        // the line ends inside the level's columns
  };
  for (const Case& c : cases) {
    // "R" and eight blanks fill the key's columns 1-9, so the code starts at column 10, the single
    // blank is column 13 and the level starts at column 14. The last case therefore makes a line
    // of 16 characters, two short of the level's end, and its 4 still counts.
    std::string line = "R        " + c.code_columns + " " + c.level_columns;
    MenuCommand command = ParseMenuCommand(line);
    EXPECT_EQ(command.Code, c.code) << "[" << line << "]";
    EXPECT_EQ(command.MinLevel, c.level) << "[" << line << "]";
  }
  // The line stops before column 10, so the code's columns are not there at all. They must read
  // like blank ones, without a read past the end of the line.
  EXPECT_EQ(ParseMenuCommand("R").Code, 0);  // a key alone
}

TEST(MenuColumns, TextFieldsKeepTheirBlanksAndStopAtTheirColumns) {
  // CommandLineOf trims its result, so this line is 20 + 18 = 38 characters long. The next line
  // adds 11 blanks up to column 49 to make the argument start at column 50.
  std::string line = CommandLineOf("bye", 14, 0, "Goodbye and thanks");
  line += std::string(49 - line.size(), ' ') + "ARG.TXT   ";
  line += std::string(90 - line.size(), 'x');  // past column 80 nothing counts
  MenuCommand command = ParseMenuCommand(line);
  // The key comes back at its full nine columns. A comparison with the bare word has to trim it
  // first, as the tests further down do with TrimRight.
  EXPECT_EQ(command.Key, "bye      ");
  EXPECT_EQ(command.Text, "Goodbye and thanks           ");
  EXPECT_EQ(command.Argument, "ARG.TXT   xxxxxxxxxxxxxxxxxxx");
  // 29 characters from column 50 end at column 78: the ten of "ARG.TXT" with its blanks and 19 of
  // the 31 x's.
  EXPECT_EQ(command.Argument.size(), 29u);
}

class LoadMenuTest : public MenuTest {};

TEST_F(LoadMenuTest, HeaderOnlyMenuHasTheScreenNamesAndResetSlots) {
  std::string header = "MAIN.MNU  the main menu, a comment";
  header += std::string(39 - header.size(), ' ') + "MAINX.MNU   trailing";  // column 40 on
  WriteMenu("MAIN.DEF", {header});
  // Leaves a command in slot 0, as an earlier menu would. The new menu has no command lines, so
  // code 11 would survive here if LoadMenu only touched the slots it fills.
  LoadedMenu.Commands[0] = ParseMenuCommand(CommandLineOf("R", 11, 0, "Read"));
  LoadMenu("MAIN.DEF");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "MAIN.MNU");
  EXPECT_EQ(LoadedMenu.ExpertMenuFile, "MAINX.MNU");
  EXPECT_EQ(LoadedMenu.PromptOverride, "");
  EXPECT_EQ(CurrentMenuName, "MAIN.DEF");
  for (const MenuCommand& slot : LoadedMenu.Commands) {
    EXPECT_EQ(slot.Key, "!!!!!!!!!");
    EXPECT_EQ(slot.Code, 0);
    EXPECT_EQ(slot.MinLevel, 0);
    EXPECT_EQ(slot.Text, "");
    EXPECT_EQ(slot.Argument, "");
  }
}

TEST_F(LoadMenuTest, HeaderNamesAreCutAndAHeaderWithoutBlankHasNoNoviceName) {
  // The novice name is what stands before the first blank. Without a blank there is no name, even
  // though the line has 16 characters, and the line is too short to reach the expert name at
  // column 40.
  WriteMenu("A.DEF", {"ABCDEFGHIJKLMNOP"});
  LoadMenu("A.DEF");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "");
  EXPECT_EQ(LoadedMenu.ExpertMenuFile, "");
  // 16 letters, one blank and 22 dashes make 39 columns, so the expert name starts exactly at
  // column 40. Both names are cut to 12 characters, enough for a name of 8 + 3 with its dot.
  WriteMenu("B.DEF", {"ABCDEFGHIJKLMNOP " + std::string(22, '-') + "EXPERTSCREENXYZ"});
  LoadMenu("B.DEF");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "ABCDEFGHIJKL");
  EXPECT_EQ(LoadedMenu.ExpertMenuFile, "EXPERTSCREEN");
}

TEST_F(LoadMenuTest, ScriptLineThenPromptLineThenHeader) {
  WriteMenu("MAIN.DEF", {"*RUN SOMETHING", "@Your choice:", "NOV.MNU", CommandLineOf("R", 11, 0, "Read")});
  LoadMenu("MAIN.DEF");
  EXPECT_EQ(LoadedMenu.PromptOverride, "Your choice:");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "");  // "NOV.MNU" has no blank
  // A "*" or "@" line mistaken for the header would turn the real header into a command and push
  // this one to slot 1. Checking both slots catches that.
  EXPECT_EQ(LoadedMenu.Commands[0].Code, 11);
  EXPECT_EQ(LoadedMenu.Commands[1].Code, 0);

  WriteMenu("AT.DEF", {"@Only a prompt", "NOV.MNU x", CommandLineOf("Q", 14, 0)});
  LoadMenu("AT.DEF");
  EXPECT_EQ(LoadedMenu.PromptOverride, "Only a prompt");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "NOV.MNU");
  EXPECT_EQ(LoadedMenu.Commands[0].Code, 14);

  // A "*" line after the "@" line is the header; the next load clears the override.
  WriteMenu("LATE.DEF", {"*RUN X", "LATE.MNU x", CommandLineOf("Q", 14, 0)});
  WriteMenu("WRONG.DEF", {"@Prompt", "*STAR.MNU x", CommandLineOf("Q", 14, 0)});
  LoadMenu("WRONG.DEF");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "*STAR.MNU");
  EXPECT_EQ(LoadedMenu.Commands[0].Code, 14);
  LoadMenu("LATE.DEF");
  EXPECT_EQ(LoadedMenu.PromptOverride, "");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "LATE.MNU");
  EXPECT_EQ(LoadedMenu.Commands[0].Code, 14);
}

TEST_F(LoadMenuTest, ColourPromptComesFromTheNameUpToItsFirstDot) {
  // Only the first line becomes the prompt, without its CR LF; the escape sequence in it is kept
  // as it stands.
  Write("MAIN.ANS", "\x1b[1;33mMain>\r\nsecond line\r\n");
  Write(".ANS", "dotless\r\n");
  WriteMenu("MAIN.GO", {"M.MNU x"});
  WriteMenu("MAIN", {"M.MNU x"});
  WriteMenu("OTHER.GO", {"O.MNU x"});
  LoadMenu("MAIN.GO");
  EXPECT_EQ(LoadedMenu.ColourPrompt, "\x1b[1;33mMain>");
  // A name without a dot has nothing "up to the dot", so the stem is empty and the file looked for
  // is ".ANS", not "MAIN.ANS".
  LoadMenu("MAIN");
  EXPECT_EQ(LoadedMenu.ColourPrompt, "dotless");
  // There is no OTHER.ANS, so the prompt must go back to empty instead of keeping "dotless" from
  // the load before.
  LoadMenu("OTHER.GO");
  EXPECT_EQ(LoadedMenu.ColourPrompt, "");
}

TEST_F(LoadMenuTest, MoreThanFiftyCommandLinesAreIgnoredAndLoggedOnce) {
  std::vector<std::string> lines = {"BIG.MNU x"};
  // The level equals the number in the key, so slot 49 must hold K50 with level 50. K51 to K53
  // find no slot.
  for (int k = 1; k <= 53; ++k) lines.push_back(CommandLineOf("K" + std::to_string(k), 15, k));
  WriteMenu("BIG.DEF", lines);
  LoadMenu("BIG.DEF");
  EXPECT_EQ(TrimRight(LoadedMenu.Commands[49].Key), "K50");
  EXPECT_EQ(LoadedMenu.Commands[49].MinLevel, 50);
  FlushLog();
  std::string log = Read("AUDIT1.TXT");
  // Three lines are left over, but the menu's name may stand in the log only once.
  EXPECT_EQ(Count(log, "BIG.DEF"), 1u) << log;
}

class GlobalMenuTest : public MenuTest {
  // The fixture's SetUp calls this when it starts the node, so "/G" is in force before the first
  // LoadMenu and GLOBAL.DEF is added to the menu's commands.
  std::vector<std::string> NodeParameters() const override { return {"1", "/G"}; }
};

std::vector<std::string> Commands(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) lines.push_back(CommandLineOf(prefix + std::to_string(k), 15, 0));
  return lines;
}

TEST_F(GlobalMenuTest, FortyMenuLinesAndTenGlobalLinesFillAllFiftySlots) {
  std::vector<std::string> menu = {"M.MNU x"};
  for (const std::string& l : Commands("M", 40)) menu.push_back(l);
  WriteMenu("MAIN.DEF", menu);
  // GLOBAL.DEF has no header line: its first line is already a command, which is why G1 lands in
  // slot 40, right after M40 in slot 39.
  WriteMenu("GLOBAL.DEF", Commands("G", 10));
  LoadMenu("MAIN.DEF");
  EXPECT_EQ(TrimRight(LoadedMenu.Commands[39].Key), "M40");
  EXPECT_EQ(TrimRight(LoadedMenu.Commands[40].Key), "G1");
  EXPECT_EQ(TrimRight(LoadedMenu.Commands[49].Key), "G10");
  EXPECT_EQ(CurrentMenuName, "MAIN.DEF");  // GLOBAL.DEF is never the current menu
  FlushLog();
  EXPECT_EQ(Count(Read("AUDIT1.TXT"), "ignored"), 0u);

  WriteMenu("GLOBAL.DEF", Commands("G", 12));
  LoadMenu("MAIN.DEF");
  EXPECT_EQ(TrimRight(LoadedMenu.Commands[49].Key), "G10");
  FlushLog();
  // 40 + 12 lines are two too many. The count covers both loads, so the first, which fitted
  // exactly, must not have logged the file either.
  EXPECT_EQ(Count(Read("AUDIT1.TXT"), "GLOBAL.DEF"), 1u);
}

TEST_F(GlobalMenuTest, MissingGlobalFileIsReportedAndTheMenuStays) {
  WriteMenu("MAIN.DEF", {"M.MNU x", CommandLineOf("Q", 14, 0)});
  LoadMenu("MAIN.DEF");
  EXPECT_EQ(LoadedMenu.Commands[0].Code, 14);
  std::string screen;
  for (int row = 1; row <= 23; ++row) screen += ScreenText(row) + "\n";
  // Once through SendLine (the local echo of a local session) and once more locally.
  EXPECT_EQ(Count(screen, "% Error : Global.Def Missing - Remove the /G from command line"), 2u) << screen;
}

TEST_F(GlobalMenuTest, MissingGlobalFileBeforeACallDoesNotEndTheNode) {
  // Between calls no caller is on the line: the message stays on the local screen. Run
  // in a child, since a node ended on the way would end this process with code 0.
  WriteMenu("MAIN.DEF", {"M.MNU x", CommandLineOf("Q", 14, 0)});
  // The child prints the loaded code and then leaves through ExitProgram, whose exit handler from
  // the fixture writes the screen rows to stderr. The pattern thus needs the menu loaded first and
  // the message on row 1. Code 42 can't be mistaken for an ending on the way.
  EXPECT_EXIT(
      {
        LocalSession = false;
        LoadMenu("MAIN.DEF");
        std::fprintf(stderr, "loaded code %d\n", LoadedMenu.Commands[0].Code);
        ExitProgram(42);
      },
      ::testing::ExitedWithCode(42), "loaded code 14(.|\n)*screen 01: % Error : Global.Def Missing");
}

TEST_F(LoadMenuTest, MissingMenuFileEndsTheNodeAfterTellingTheLocalScreen) {
  // The message is drawn on the screen, not written to stderr. The pattern finds it because the
  // fixture's exit handler copies the screen rows there when the child ends.
  EXPECT_EXIT(LoadMenu("NOPE.DEF"), ::testing::ExitedWithCode(0), "% Error : NOPE.DEF file missing\\.");
}

}  // namespace
}  // namespace zun
