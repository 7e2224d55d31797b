// Menu code 12 and the read prompt's quiet form: which base a choice selects, the access
// list, the refusal, "?" and the "&" menus, seen by a remote caller.
#include <string>
#include <vector>

#include "menus/menus.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "shared/bytes.h"
#include "support/message_files.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

class SelectBaseTest : public RemoteCallerTest {
 protected:
  void SetUp() override {
    RemoteCallerTest::SetUp();
    MakeBase("0", "Main Board\r\n");
    MakeBase("5", "PACK: 120\r\nFives\r\n");
    // Both callers read base 5 up to what was packed away: nothing there is new.
    std::string read_up_to_pack(2 * kLastReadSize, '\0');
    for (size_t slot = 0; slot < 2; ++slot)
      PutI32(reinterpret_cast<uint8_t*>(read_up_to_pack.data()) + slot * kLastReadSize, 120);
    board.Write("M5.LMR", read_up_to_pack);
    board.Write("TEXT/TEXT.006", "The list of bases\r\n");
    CurrentBaseNumber = 3;
    CurrentBaseName = "Threes";
    MemorisedMessage = 44;
    CommandArgument.clear();
  }
  // Base n with last-read pointers for 2 callers and its title screen.
  void MakeBase(const std::string& n, const std::string& descriptor) {
    WriteEmptyBase(board, n, descriptor);
    WriteLastReadFile(board, n, 2);
    board.Write("TEXT/TEXT." + n, "Title of " + n + "\r\n");
  }
  void Select(const std::string& command_line, const std::string& typed) {
    CommandLine = command_line;
    if (!typed.empty()) line.Type(typed);
    SelectBase(CommandArgument, CommandLine, LoadMenu);
  }
};

TEST_F(SelectBaseTest, NumberAfterTheCommandSelectsTheBase) {
  board.Write("ANA.5", "");
  Select("S 5", "x");  // the key for the pause
  std::string seen = line.Received();
  // The title, an empty line, the new-mail summary, the pause.
  EXPECT_EQ(seen, "Title of 5\r\n\r\nP93? Fives\r\nP107?\r\nP1?\r   \r");
  EXPECT_EQ(CurrentBaseNumber, 5);
  EXPECT_EQ(CurrentBaseName, "Fives");
  EXPECT_EQ(PackOffset, 120);
  EXPECT_EQ(CurrentUser.CurrentBase, "5");
  EXPECT_TRUE(AnonymousBase);
  EXPECT_EQ(MemorisedMessage, 0);
}

TEST_F(SelectBaseTest, ChoicesThatAreNoUsableBaseSelectBaseZero) {
  MakeBase("05", "Zero five\r\n");  // a number with a leading zero names no base
  board.Write("M7.MES", "");         // no TEXT.7
  board.Write("M7.USR", "Sevens\r\n");
  board.Write("M7.LMR", "");
  board.Write("TEXT/TEXT.8", "");    // no M8.MES
  board.Write("M..\\X.MES", "");
  for (const char* choice : {"05", "9", "7", "8", "..\\X", "A:B", "1.2", "../M5", "+5", " 5"}) {
    SCOPED_TRACE(choice);
    CurrentBaseNumber = 5;
    AnonymousBase = true;
    Select("S", std::string(choice) + "\rx");
    std::string seen = line.Received();
    EXPECT_TRUE(Holds(seen, "The list of bases\r\n")) << seen;
    EXPECT_TRUE(Holds(seen, "\r\nP73? ")) << seen;
    EXPECT_TRUE(Holds(seen, "Title of 0\r\n")) << seen;
    EXPECT_EQ(CurrentBaseNumber, 0);
    EXPECT_EQ(CurrentBaseName, "Main Board");
    EXPECT_EQ(CurrentUser.CurrentBase, "0");
    EXPECT_FALSE(AnonymousBase);
  }
}

TEST_F(SelectBaseTest, AccessListOfOtherNamesRefusesIntoBaseZero) {
  board.Write("M5.USR", "Fives\r\nMARY ROE\r\nBILL BLOGGS\r\n");
  Select("S 5", "\r");  // asked again: Enter ends the command
  std::string seen = line.Received();
  EXPECT_EQ(seen.substr(0, 15), "\r\nP89? 5\r\n\r\nP73");
  EXPECT_FALSE(Holds(seen, "Title of 5"));
  EXPECT_EQ(CurrentBaseNumber, 0);
  EXPECT_EQ(CurrentBaseName, "Main Board");
  EXPECT_EQ(PackOffset, 0);
  EXPECT_TRUE(Holds(Log(), "Switched to base Main Board"));

  // With an Argument the command ends at the refusal.
  CommandArgument = "5";
  Select("S", "");
  seen = line.Received();
  EXPECT_EQ(seen, "\r\nP89? 5\r\n");
  EXPECT_EQ(CurrentBaseNumber, 0);
}

TEST_F(SelectBaseTest, AccessListNamingTheCallerGrants) {
  struct Case {
    const char* descriptor;
  } cases[] = {
      {"Fives\r\nMARY ROE\r\njohn doe  \r\n"},
      {"PACK: 120\r\nFives\r\nJOHN DOE\r\n"},
      {"Fives\r\n\r\n\r\n"},  // blank lines are no names: open to all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    board.Write("M5.USR", c.descriptor);
    CurrentBaseNumber = 0;
    Select("S 5", "x");
    line.Received();
    EXPECT_EQ(CurrentBaseNumber, 5);
    EXPECT_EQ(CurrentBaseName, "Fives");
  }
}

TEST_F(SelectBaseTest, QuestionMarkShowsTheListAndAsksAgain) {
  Select("S", "?\r\r");
  std::string seen = line.Received();
  EXPECT_EQ(seen,
            "The list of bases\r\n\r\nP73? ?\r\nThe list of bases\r\nP73? \r\n");
  EXPECT_EQ(CurrentBaseNumber, 3);  // an empty choice changes nothing
  EXPECT_EQ(CurrentBaseName, "Threes");
}

TEST_F(SelectBaseTest, AmpersandArgumentLoadsTheBasesOwnMenu) {
  board.Write("&5.DEF", "NOVICE5.MEN EXPERT5.MEN\r\n");
  CommandArgument = "&5";
  Select("S", "x");
  line.Received();
  EXPECT_EQ(CurrentMenuName, "&5.DEF");
  EXPECT_EQ(LoadedMenu.NoviceMenuFile, "NOVICE5.MEN");
  EXPECT_EQ(CurrentBaseNumber, 5);

  board.Write("M5.USR", "Fives\r\nMARY ROE\r\n");
  Select("S", "");
  EXPECT_EQ(line.Received(), "\r\nP89? 5\r\n");
  EXPECT_TRUE(Holds(Log(), "Switched to menu/base Main Board"));
}

TEST_F(SelectBaseTest, ReadPromptFormShowsNoTitleAndDoesNotPause) {
  SelectBaseQuiet("C 5");
  EXPECT_EQ(line.Received(), "\r\nP93? Fives\r\nP107?\r\n");
  EXPECT_EQ(CurrentBaseNumber, 5);
  EXPECT_EQ(CurrentBaseName, "Fives");
}

}  // namespace
}  // namespace zun
