// NUMFORGE run in a board directory: CNUMS.TXT in, CNUMS.DAT and its screen lines out;
// then the node's conference list loaded from what it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "messages/messages.h"
#include "shared/conference_record.h"
#include "support/test_board.h"

namespace zun {
namespace {

class NumforgeTest : public BoardTest {
 protected:
  NumforgeTest() : BoardTest("zun_numforge") {}
  void SetUp() override { ASSERT_TRUE(board.ready()); }
  // Runs NUMFORGE here; returns what it wrote to standard output.
  std::string Run(const std::string& args = "") {
    std::string program = std::string(ZUN_BIN_DIR) + "/src/numforge/NUMFORGE";
    FILE* out = popen(("'" + program + "' " + args).c_str(), "r");
    std::string text;
    if (!out) return text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
    int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text;
  }
  static std::string Records(std::initializer_list<ConferenceRecord> records) {
    std::string bytes;
    for (const ConferenceRecord& r : records) {
      uint8_t b[kConferenceRecordSize];
      PackConferenceRecord(r, b);
      bytes.append(reinterpret_cast<char*>(b), sizeof b);
    }
    return bytes;
  }
};

TEST_F(NumforgeTest, CompilesEntriesInLineOrderSkippingComments) {
  Write("cnums.txt", "/* conferences of the board\r\n  1\r\n  5\r\n 12\r\n");
  EXPECT_EQ(Run(), "1,0\n5,0\n12,0\n\nNUMFORGE => New CNUMS.DAT compiled.\n");
  EXPECT_EQ(Read("CNUMS.DAT"), Records({{1, 0}, {5, 0}, {12, 0}}));

  // Second numbers from columns 10 to 18; the columns between are free.
  Write("cnums.txt",
        "  3 notes   250\n"
        "/*\n"
        "\n"
        "1  left    7\n"
        " -4" "      " "   -32768\n"
        "  9      123456789\n"
        "  8         40000\n"
        " 2x        1\n"
        "/ not a comment\n");
  EXPECT_EQ(Run(), "3,250\n0,0\n0,7\n-4,-32768\n9,0\n8,0\n0,1\n0,0\n\n"
                   "NUMFORGE => New CNUMS.DAT compiled.\n");
  EXPECT_EQ(Read("CNUMS.DAT"), Records({{3, 250}, {0, 0}, {0, 7}, {-4, -32768}, {9, 0}, {8, 0},
                                        {0, 1}, {0, 0}}));
}

TEST_F(NumforgeTest, EmptyListGivesAnEmptyFile) {
  Write("CNUMS.TXT", "");
  Write("CNUMS.DAT", Records({{4, 4}}));
  EXPECT_EQ(Run(), "\nNUMFORGE => New CNUMS.DAT compiled.\n");
  EXPECT_TRUE(Exists("CNUMS.DAT"));
  EXPECT_EQ(Read("CNUMS.DAT"), "");
}

TEST_F(NumforgeTest, MissingListLeavesTheOldFile) {
  EXPECT_EQ(Run(), "\nNUMFORGE => Error: CNUMS.TXT not found!\n");
  EXPECT_FALSE(Exists("CNUMS.DAT"));
  Write("CNUMS.DAT", Records({{4, 4}}));
  Run();
  EXPECT_EQ(Read("CNUMS.DAT"), Records({{4, 4}}));
}

TEST_F(NumforgeTest, HelpPrintsTheUsageAndCompilesNothing) {
  Write("CNUMS.TXT", "  7\r\n");
  EXPECT_EQ(Run("--help").rfind("Usage: NUMFORGE\n", 0), 0u);
  EXPECT_FALSE(Exists("CNUMS.DAT"));
}

TEST(ConferenceColumns, NumbersMustFillTheirColumnsOrEndTheLine) {
  struct Case {
    const char* line;
    int base;
    int second;
  } cases[] = {
      {"  1", 1, 0},          {"1", 1, 0},         {" 1 ", 0, 0},       {"1  ", 0, 0},
      {"123", 123, 0},        {"1234", 123, 0},    {"+12", 12, 0},      {"abc      5", 0, 5},
      {"  1      12", 1, 12}, {"  1      12 ", 1, 0}, {"", 0, 0},       {"  1      999999999", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConferenceRecord r = ParseConferenceLine(c.line);
    EXPECT_EQ(r.BaseNumber, c.base);
    EXPECT_EQ(r.SecondNumber, c.second);
  }
  EXPECT_TRUE(IsConferenceComment("/*"));
  EXPECT_FALSE(IsConferenceComment(" /*"));
}

// The node's reader on NUMFORGE's output, and the read prompt's round through it.
TEST_F(NumforgeTest, NodeLoadsTheCompiledListAndGoesRoundIt) {
  LoadConferenceList();
  EXPECT_FALSE(HasConferenceList());
  StartConferenceRound(0);
  EXPECT_TRUE(ConferenceRoundOver());

  Write("CNUMS.TXT", "  1\n  5\n 12\n");
  Run();
  LoadConferenceList();
  ASSERT_TRUE(HasConferenceList());
  EXPECT_EQ(ConferenceCount(), 3);
  EXPECT_EQ(ConferenceBase(3), 12);

  // Reading begins in base 5 (entry 2): the round offers 12, 1, then is over at 5.
  StartConferenceRound(5);
  EXPECT_FALSE(ConferenceRoundOver());
  EXPECT_EQ(ConferenceCursorBase(), 12);
  EXPECT_EQ(NextConference(), 12);
  EXPECT_EQ(NextConference(), 1);
  EXPECT_TRUE(ConferenceRoundOver());

  // Begun in the last entry's base: entries 1, 2, then back at the last.
  StartConferenceRound(12);
  EXPECT_EQ(NextConference(), 1);
  EXPECT_EQ(NextConference(), 5);
  EXPECT_TRUE(ConferenceRoundOver());

  // A base not listed starts the round at entry 1; the start mark is 0, so the list is
  // offered round and round until the caller quits.
  StartConferenceRound(7);
  EXPECT_EQ(NextConference(), 1);
  EXPECT_EQ(NextConference(), 5);
  EXPECT_EQ(NextConference(), 12);
  EXPECT_FALSE(ConferenceRoundOver());
  EXPECT_EQ(ConferenceCursorBase(), 1);
}

TEST_F(NumforgeTest, NodeKeepsTheFirstHundredAndAnEmptyFileIsNoList) {
  Write("CNUMS.DAT", "");
  LoadConferenceList();
  EXPECT_FALSE(HasConferenceList());
  StartConferenceRound(0);
  EXPECT_TRUE(ConferenceRoundOver());

  std::string many;
  for (int k = 1; k <= 130; ++k) many += Records({{int16_t(k), 0}});
  many += "\x01";  // a cut record at the end is no entry
  Write("CNUMS.DAT", many);
  LoadConferenceList();
  EXPECT_EQ(ConferenceCount(), 100);
  EXPECT_EQ(ConferenceBase(100), 100);
  EXPECT_EQ(ConferenceBase(101), 0);
}

}  // namespace
}  // namespace zun
