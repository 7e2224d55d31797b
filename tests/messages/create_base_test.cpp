// Menu code 20: the files a new base gets, the confirmation before an existing base is
// emptied, and the answers that end the dialogue without writing anything.
#include <string>
#include <vector>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

class CreateBaseTest : public RemoteCallerTest {
 protected:
  void SetUp() override {
    RemoteCallerTest::SetUp();
    board.Write("TEXT/TEXT.006", "");  // the text directory exists
  }
  std::string Create(const std::string& typed) {
    // The answers are queued before CreateBase runs, because it reads them in this same thread and
    // does not return until the dialogue ends.
    line.Type(typed);
    CreateBase();
    return line.Received();
  }
  // The title file that a new base named "Sevens" gets: the name with " Message Base" after it,
  // and a rule of 33 dashes.
  const std::string kTitle = "\r\nSevens Message Base\r\n" + std::string(33, '-') + "\r\n";
};

TEST_F(CreateBaseTest, NewBaseGetsItsFiles) {
  std::string seen = Create("7\rSevens\r\r");
  EXPECT_EQ(seen, "\r\nP81? 7\r\nP82? Sevens\r\nP83? \r\nP86?\r\n");
  EXPECT_EQ(board.Read("M7.MES"), "");
  EXPECT_EQ(board.Read("M7.TXT"), "");
  EXPECT_TRUE(board.Exists("M7.MES") && board.Exists("M7.TXT"));
  EXPECT_EQ(board.Read("M7.USR"), "Sevens\r\n");
  EXPECT_EQ(board.Read("TEXT/TEXT.7"), kTitle);
  // An empty answer at P83 means 10000 users, each with a zeroed 4-byte pointer. The next base
  // answers 3 and gets 12 bytes.
  EXPECT_EQ(board.Read("M7.LMR"), std::string(10000 * kLastReadSize, '\0'));

  Create("12\rTwelves\r3\r");
  EXPECT_EQ(board.Read("M12.LMR"), std::string(3 * kLastReadSize, '\0'));
  // The new base is selectable and numbers from 1.
  EXPECT_EQ(ReadBaseDescriptor(12), "Twelves");
  EXPECT_EQ(PackOffset, 0);
}

TEST_F(CreateBaseTest, ExistingBaseIsEmptiedOnlyAfterYes) {
  board.Write("M7.MES", std::string(kMessageHeaderSize, 'h'));
  board.Write("M7.TXT", std::string(kLineRecordSize, 't'));
  board.Write("M7.USR", "PACK: 40\r\nOld name\r\nJOHN DOE\r\n");
  board.Write("M7.LMR", std::string(8, '\x01'));
  board.Write("TEXT/TEXT.7", "The sysop's own title\r\n");

  std::string seen = Create("7\rSevens\r\rn\r");
  // The question about the existing base comes after the other three answers, so everything typed
  // up to then must still be without effect when "n" follows.
  EXPECT_EQ(seen, "\r\nP81? 7\r\nP82? Sevens\r\nP83? \r\n\r\nP84?\r\nP85? n\r\n");
  EXPECT_EQ(board.Read("M7.MES").size(), kMessageHeaderSize);
  EXPECT_EQ(board.Read("M7.USR"), "PACK: 40\r\nOld name\r\nJOHN DOE\r\n");

  seen = Create("7\rSevens\r2\ryes\r");
  EXPECT_EQ(seen.substr(seen.size() - 6), "P86?\r\n");
  EXPECT_EQ(board.Read("M7.MES"), "");
  EXPECT_EQ(board.Read("M7.TXT"), "");
  // The descriptor is replaced as a whole. The old "PACK: 40" line goes with it, so numbering
  // starts again from 1.
  EXPECT_EQ(board.Read("M7.USR"), "Sevens\r\n");
  // The old file was also 8 bytes long, so only the zeros show that the pointers were reset.
  EXPECT_EQ(board.Read("M7.LMR"), std::string(8, '\0'));
  EXPECT_EQ(board.Read("TEXT/TEXT.7"), "The sysop's own title\r\n");  // kept
}

// The base number becomes part of file names, so it must be digits alone: a sign, a blank or a
// path ends the dialogue, and so do ten digits. The user count must be a number above 0.
TEST_F(CreateBaseTest, AnswersThatEndTheDialogueWriteNothing) {
  struct Case {
    const char* typed;
    const char* last_prompt;
  } cases[] = {
      {"\r", "P81?"},           {"1a\r", "P81?"},          {"-1\r", "P81?"},
      {" 1\r", "P81?"},         {"..\\1\r", "P81?"},       {"1234567890\r", "P81?"},
      {"7\r\r", "P82?"},        {"7\rSevens\r0\r", "P83?"}, {"7\rSevens\rmany\r", "P83?"},
      {"7\rSevens\r-5\r", "P83?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string seen = Create(c.typed);
    EXPECT_NE(seen.find(c.last_prompt), std::string::npos) << seen;
    EXPECT_EQ(seen.find("P86?"), std::string::npos) << seen;
    // Besides the files of base 7, these are names that "1a", " 1" or "-1" could have led to if
    // they had been accepted in part or unchanged.
    for (const char* file : {"M7.MES", "M7.USR", "M7.LMR", "M1.MES", "M-1.MES", "TEXT/TEXT.7"})
      EXPECT_FALSE(board.Exists(file)) << file;
  }
}

// A leading zero would give files that no other command looks for ("05" would be
// M05.MES, while the base is number 5 everywhere else): the base is made as 5.
TEST_F(CreateBaseTest, LeadingZerosAreDropped) {
  Create("007\rSevens\r1\r");
  EXPECT_EQ(board.Read("M7.USR"), "Sevens\r\n");
  EXPECT_EQ(board.Read("TEXT/TEXT.7"), kTitle);
  EXPECT_FALSE(board.Exists("M007.MES"));
  // Dropping leading zeros must leave the single digit of "0", since base 0 is a valid number.
  Create("0\rMain\r1\r");
  EXPECT_EQ(board.Read("M0.USR"), "Main\r\n");
}

TEST_F(CreateBaseTest, FilesThatCannotBeWrittenAreNotReportedAsCreated) {
  std::string text_dir = board.path() + "/TEXT";
  // Only the title file needs this directory. One file that fails is enough to withhold P86, even
  // where the M7 files could be written.
  ASSERT_EQ(std::system(("rm -rf '" + text_dir + "'").c_str()), 0);  // no TEXT.7 possible
  std::string seen = Create("7\rSevens\r1\r");
  EXPECT_EQ(seen.find("P86?"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Message base 7 could not be written.\r\n"), std::string::npos) << seen;
}

}  // namespace
}  // namespace zun
