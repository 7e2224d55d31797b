// The prompt table: loading (sizes, cuts, the default name, a missing file) and prompts
// that play a file.
#include <cstdlib>
#include <string>

#include "support/term_fixture.h"

namespace zun {
namespace {

// Writes prompt files for node 2, loads them and reads the table back through GetPrompt. SetUp has
// already loaded three prompts, so a test that needs others must write the file and load again.
// Cases that end the program run in a child process, and the parent then checks the log and user
// record left in the shared directory.
class PromptsTest : public TermTest {};

std::vector<std::string> PromptLines(int count) {
  std::vector<std::string> prompts;
  for (int k = 1; k <= count; ++k) prompts.push_back("Prompt " + std::to_string(k));
  return prompts;
}

TEST_F(PromptsTest, LoadsAtMost150PromptsAndLeavesTheRestEmpty) {
  struct Case {
    int lines;
    int last_loaded;
  } cases[] = {{160, 150}, {130, 130}, {3, 3}};
  // The longest file goes first, so prompts kept from an earlier load would show: after 160 lines,
  // the 130-line load must leave 131 onward empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    WritePrompts(PromptLines(c.lines));
    LoadPrompts("ZUN2.TXT");
    EXPECT_EQ(GetPrompt(1), "Prompt 1");
    EXPECT_EQ(GetPrompt(c.last_loaded), "Prompt " + std::to_string(c.last_loaded));
    for (int k = c.last_loaded + 1; k <= kPromptCount; ++k) EXPECT_EQ(GetPrompt(k), "") << k;
    EXPECT_EQ(GetPrompt(151), "");  // no such prompt
    EXPECT_EQ(GetPrompt(0), "");
  }
}

TEST_F(PromptsTest, LinesAreCutTo80AndEmptyLinesStayEmpty) {
  WritePrompts({std::string(90, 'p'), "", "third"});
  LoadPrompts("ZUN2.TXT");
  EXPECT_EQ(GetPrompt(1), std::string(80, 'p'));
  EXPECT_EQ(GetPrompt(2), "");
  EXPECT_EQ(GetPrompt(3), "third");
}

TEST_F(PromptsTest, BlankNOrBarNamesTheNodesOwnPromptFile) {
  WritePrompts({"node two"});
  board.Write("NZUN2.TXT", "other\r\n");
  for (const char* name : {" ", "NZUN2.TXT", "|", ""}) {
    // The stale entry makes each pass prove that a load took place. NZUN2.TXT exists with other
    // text, so taking that name literally would show too.
    PromptTable[1] = "stale";
    LoadPrompts(name);
    EXPECT_EQ(GetPrompt(1), "node two") << "[" << name << "]";
    EXPECT_EQ(PromptFileName, "ZUN2.TXT");
  }
  board.Write("CZUN2.TXT", "colour prompts\r\n");
  LoadPrompts("czun2.txt");
  EXPECT_EQ(GetPrompt(1), "colour prompts");
  EXPECT_EQ(PromptFileName, "czun2.txt");
}

TEST_F(PromptsTest, MissingPromptFileEndsTheProgramWithItsMessage) {
  // Must come before EXPECT_EXIT: the child starts the binary afresh and takes its directory from
  // the environment.
  board.ShareWithChild();
  ReportAtExit();
  EXPECT_EXIT(
      {
        LogLine("logged before");
        LoadPrompts("GONE.TXT");
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "% Error : GONE.TXT file missing\\.");
  EXPECT_NE(board.Read("AUDIT2.TXT").find("logged before"), std::string::npos);
}

TEST_F(PromptsTest, FilePromptIsPlayedToBothSidesAndGivesF0) {
  ConnectCaller();
  board.Write("PLAY.TXT", "first line\r\nsecond\r\n");
  WritePrompts({"one", "\xF0\xF1PLAY.TXT", "\xF0\xF1MISSING.TXT"});
  LoadPrompts("ZUN2.TXT");

  EXPECT_EQ(GetPrompt(2), "\xF0");
  EXPECT_EQ(line.Received(), "first line\r\nsecond\r\n");
  EXPECT_EQ(ScreenText(1, 1, 10), "first line");
  EXPECT_EQ(ScreenText(2, 1, 6), "second");
  // What it gives shows as nothing.
  SendText(GetPrompt(3) + "\r\n");
  // The line break added after the prompt is swallowed too, so the cursor stays on row 3, where
  // the two played lines left it.
  EXPECT_EQ(line.Received(), "");
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(PromptsTest, CarrierLostWhilePlayingEndsTheProgram) {
  board.ShareWithChild();
  board.Write("PLAY.TXT", "played text\r\n");
  WritePrompts({"one", "\xF0\xF1PLAY.TXT"});
  LoadPrompts("ZUN2.TXT");
  ConnectCaller();
  ReportAtExit();
  EXPECT_EXIT(
      {
        line.DropCarrier();
        GetPrompt(2);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "\\* Carrier Dropped");
  EXPECT_TRUE(board.Exists("ZUN2.REC"));
  // The caller's record was saved: LastCall is today.
  std::string record = board.Read("ZUN.USR");
  ASSERT_EQ(record.size(), kUserRecordSize);
  UserRecord saved = UnpackUser(reinterpret_cast<const uint8_t*>(record.data()));
  // The fixture's caller starts with 06-30-89, so this date shows that the ending wrote the
  // record.
  EXPECT_EQ(saved.LastCall, DateStr());
}

}  // namespace
}  // namespace zun
