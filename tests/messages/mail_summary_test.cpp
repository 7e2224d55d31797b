// The new-mail summary: the to- and from-lists and the count of the messages after the
// caller's LastRead, the progress marks and the key that cuts the walk short, the
// list length rules, and the files it cannot do without.
#include <cstdio>
#include <string>
#include <vector>

#include "read_fixture.h"

namespace zun {
namespace {

class MailSummaryTest : public ReadTest {
 protected:
  std::string Summary(int32_t base) {
    line.Received();
    MailSummary(base);
    return line.Received();
  }
};

TEST_F(MailSummaryTest, ThreeNewPublicMessagesOneToTheCaller) {
  std::vector<TestMessage> messages = Publics(5);
  messages[0].to = messages[1].to = messages[3].to = "JOHN DOE";  // 1 and 2 are old
  MakeBase(0, "Main Board", messages);
  SetLastRead(0, 2);
  // Three messages to walk: a mark after each.
  EXPECT_EQ(Summary(0), "P93? Main BoardP94?P94?P94?\r\nP95? 4 \r\nP97? 3\r\n");
}

TEST_F(MailSummaryTest, WhatIsListedAndCounted) {
  auto of = [](const char* to, const char* from, uint8_t status) {
    TestMessage m;
    m.to = to, m.from = from, m.status = status;
    return m;
  };
  struct Case {
    const char* name;
    std::vector<TestMessage> messages;
    int16_t level;
    std::string lists;  // what follows the marks' line end
  } cases[] = {
      {"nothing new", {}, 20, "P107?\r\n"},
      {"killed are skipped",
       {of("JOHN DOE", "MARY ROE", kStatusKilled), of("ALL", "JOHN DOE", kStatusKilled)}, 20, "P107?\r\n"},
      {"private to others not counted", {of("BILL BLOGGS", "MARY ROE", 1), of("BILL BLOGGS", "MARY ROE", 3)}, 20,
       "P107?\r\n"},
      {"above 98 counts them", {of("BILL BLOGGS", "MARY ROE", 1)}, 99, "P97? 1\r\n"},
      {"own private framed and counted",
       {of("JOHN DOE", "MARY ROE", 1), of("MARY ROE", "JOHN DOE", 3), of("ALL", "JOHN DOE", 2)}, 20,
       "P95? *1* \r\nP96? *2* 3 \r\nP97? 3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBase(0, "Main Board", c.messages);
    CurrentUser.SecLevel = c.level;
    std::string seen = Summary(0);
    size_t end = seen.find("\r\n");
    ASSERT_NE(end, std::string::npos) << seen;
    EXPECT_EQ(seen.substr(end + 2), c.lists);
  }
}

TEST_F(MailSummaryTest, ListsStartAgainPast200AndShow50) {
  std::vector<TestMessage> messages = Publics(100);
  for (TestMessage& m : messages) m.to = "JOHN DOE";
  MakeBase(0, "Main Board", messages);
  std::string seen = Summary(0);
  // "1 " to "70 " make 201 characters, so the list starts again at 71.
  EXPECT_TRUE(Holds(seen, "\r\nP95? 71 72 73 74 75 76 77 78 79 80 81 82 83 84 85 86 87\r\nP97? 100\r\n")) << seen;
  // 100 messages after LastRead 0: a mark every (100 - 0 - 1) div 10 = 9 messages.
  size_t marks = 0;
  for (size_t at = seen.find("P94?"); at != std::string::npos; at = seen.find("P94?", at + 1)) ++marks;
  EXPECT_EQ(marks, 11u);
}

TEST_F(MailSummaryTest, AKeyEndsTheWalkUnlessAFrontEndIsOnLine) {
  std::vector<TestMessage> messages = Publics(3);
  for (TestMessage& m : messages) m.to = "JOHN DOE";
  MakeBase(0, "Main Board", messages);
  line.Type("x");
  EXPECT_EQ(Summary(0), "P93? Main BoardP94?\r\nP95? 1 \r\nP97? 1\r\n");
  FrontEndMode = true;
  line.Type("x");
  EXPECT_EQ(Summary(0), "P93? Main Board\r\nP95? 1 2 3 \r\nP97? 3\r\n");
  uint8_t key = 0;
  EXPECT_TRUE(ComGetChar(&key));  // still waiting for whoever asks next
  EXPECT_EQ(key, 'x');
}

TEST_F(MailSummaryTest, PackedBaseOfAnotherBaseLeavesTheCurrentNumbering) {
  MakeBase(4, "Fours", Publics(2), 120);  // messages 121 and 122
  PackOffset = 0;
  std::string seen = Summary(4);
  // LastRead 0 is below the pack offset: the 120 packed messages count for the marks
  // too, one every (122 - 0 - 1) div 10 = 12 messages.
  std::string marks;
  for (int k = 0; k < 10; ++k) marks += "P94?";
  EXPECT_EQ(seen, "P93? Fours" + marks + "\r\nP97? 2\r\n");
  EXPECT_EQ(PackOffset, 0);
  SetLastRead(4, 100);  // 22 messages after it, a mark every 2
  marks.clear();
  for (int k = 0; k < 11; ++k) marks += "P94?";
  EXPECT_EQ(Summary(4), "P93? Fours" + marks + "\r\nP97? 2\r\n");
}

TEST_F(MailSummaryTest, ABaseOfManyBlocksOfHeadersIsWalkedWhole) {
  std::vector<TestMessage> messages = Publics(600);
  for (int number : {256, 257, 513, 600}) messages[size_t(number - 1)].to = "JOHN DOE";
  messages[511].status = kStatusKilled;
  MakeBase(0, "Main Board", messages);
  FrontEndMode = true;
  EXPECT_EQ(Summary(0), "P93? Main Board\r\nP95? 256 257 513 600 \r\nP97? 599\r\n");
}

TEST_F(MailSummaryTest, MissingLastReadOrHeaderFileStopsTheNode) {
  board.Write("M7.USR", "Sevens\r\n");
  board.Write("M7.MES", "");
  EXPECT_EXIT(MailSummary(7), ::testing::ExitedWithCode(2), "");
  board.Write("M7.LMR", std::string(40, '\0'));
  std::remove((board.path() + "/M7.MES").c_str());
  EXPECT_EXIT(MailSummary(7), ::testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace zun
