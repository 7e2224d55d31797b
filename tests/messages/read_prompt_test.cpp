// The read prompt's walk through a base: directions and defaults, numbers typed, the scan
// for the caller's own mail with its turning marks and key abort, the round through
// the conference list, and T / N.
#include <string>
#include <vector>

#include "read_fixture.h"

namespace zun {
namespace {

using Steps = std::vector<Conversation::Step>;

class ReadPromptTest : public ReadTest {};

TEST_F(ReadPromptTest, NumberWithMinusReadsItAndTurnsBackward) {
  MakeBase(0, "Main Board", Publics(15));
  std::string seen = Read(0, {{Prompt(1, 15, "1[+]: "), "12-\r"},
                              {Prompt(1, 15, "11[-]: "), "\r"},
                              {Prompt(1, 15, "10[-]: "), "q\r"}});
  EXPECT_EQ(seen.substr(0, 2 + Prompt(1, 15, "1[+]: ").size()), "\r\n" + Prompt(1, 15, "1[+]: "));
  EXPECT_TRUE(AllFound(InOrder(seen, {"12-\r\n", NumberLine(12), "P128? S12\r\n", Prompt(1, 15, "11[-]: "),
                                      NumberLine(11), Prompt(1, 15, "10[-]: ")})))
      << seen;
  EXPECT_EQ(LastReadOnDisk(0), 11);  // reading backward lowers the pointer
  FlushLog();
  EXPECT_TRUE(Holds(board.Read("AUDIT2.TXT"), "Messages read in base Main Board."));
}

TEST_F(ReadPromptTest, NumbersOutsideThePackedBaseAreClampedOrShowNothing) {
  MakeBase(0, "Main Board", Publics(3), 120);  // messages 121-123
  SetLastRead(0, 0);
  std::string seen = Read(0, {{Prompt(121, 123, "1[+]: "), "5\r"},
                              {Prompt(121, 123, "122[+]: "), "999\r"},
                              {Prompt(121, 123, "Quit: "), "Q\r"}});
  EXPECT_TRUE(Holds(seen, NumberLine(121))) << seen;
  // Nothing is shown for 999, and the pointer does not pass the highest message, so
  // messages 124 to 999 are still new when they are written.
  size_t after = seen.find("999\r\n");
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(seen.substr(after + 5), Prompt(121, 123, "Quit: ") + "Q\r\n");
  EXPECT_EQ(LastReadOnDisk(0), 123);
}

TEST_F(ReadPromptTest, EnterAtTheEndOfTheBaseQuitsWithTheLastNumberRead) {
  MakeBase(0, "Main Board", Publics(3));
  SetLastRead(0, 1);
  std::string seen = Read(0, {{Prompt(1, 3, "2[+]: "), "\r"}, {Prompt(1, 3, "3[+]: "), "\r"},
                              {Prompt(1, 3, "Quit: "), "\r"}});
  EXPECT_FALSE(Holds(seen, NumberLine(1)));
  EXPECT_TRUE(AllFound(InOrder(seen, {NumberLine(2), NumberLine(3), Prompt(1, 3, "Quit: ")}))) << seen;
  EXPECT_EQ(LastReadOnDisk(0), 3);
}

std::vector<TestMessage> ScanBase() {
  std::vector<TestMessage> m(6);
  m[1].to = "JOHN DOE";   // 2: to the caller
  m[2].from = "BILL BLOGGS";
  m[3].from = "JOHN DOE"; // 4: from the caller
  m[4].to = "BILL BLOGGS";
  return m;
}

const std::string kScanning = "\rScanning (any key to abort)    ";
const std::string kBlankScanLine = "\r" + std::string(33, ' ') + "\r";
const std::string kOddMark = "\b\b\b\\/\\";
const std::string kEvenMark = "\b\b\b/\\/";

TEST_F(ReadPromptTest, ScanShowsOnlyTheCallersMailWithTurningMarks) {
  MakeBase(0, "Main Board", ScanBase());
  std::string seen = Read(0, {{Prompt(1, 6, "1[+]: "), "Y\r"},
                              {"\r\n" + Prompt(1, 6, "3[Y]: "), "\r"},
                              {"\r\n" + Prompt(1, 6, "5[Y]: "), "\r"},
                              {"\r\n" + Prompt(1, 6, "Quit: "), "\r"}});
  EXPECT_TRUE(AllFound(InOrder(seen, {"Y\r\n", kScanning + kOddMark + kBlankScanLine, NumberLine(2),
                                      Prompt(1, 6, "3[Y]: ") + "\r\n", kScanning + kOddMark + kBlankScanLine,
                                      NumberLine(4), Prompt(1, 6, "5[Y]: ") + "\r\n",
                                      kScanning + kOddMark + kEvenMark + "\r\n" + Prompt(1, 6, "Quit: ")})))
      << seen;
  for (int passed : {1, 3, 5, 6}) EXPECT_FALSE(Holds(seen, NumberLine(passed))) << passed;
  EXPECT_EQ(LastReadOnDisk(0), 6);
}

TEST_F(ReadPromptTest, KeyDuringAScanEndsItAfterTheMessageItArrivedAt) {
  struct Case {
    int32_t last_read;
    int shown;  // the message shown next, read forward
  } cases[] = {
      {0, 2},  // message 1 is not the caller's: passed over, then reading goes on at 2
      {1, 2},  // message 2 is the caller's: shown, and the scan is over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_read);
    MakeBase(0, "Main Board", ScanBase());
    SetLastRead(0, c.last_read);
    line.Type("Y\rx");  // the x waits while the scan starts
    std::string next = std::to_string(c.shown + 1) + "[+]: ";
    std::string seen = Read(0, {{Prompt(1, 6, next), "Q\r"}});
    EXPECT_TRUE(AllFound(InOrder(seen, {kScanning + kBlankScanLine, NumberLine(c.shown), Prompt(1, 6, next)})))
        << seen;
    EXPECT_FALSE(Holds(seen, NumberLine(1)));
    EXPECT_FALSE(Holds(seen, kOddMark));
  }
}

TEST_F(ReadPromptTest, ConferenceRoundOffersTheNextBasesAndEndsWithQuit) {
  struct Stop {
    int32_t base;
    std::string shown_default;  // at the end of that base
    std::string typed;
  };
  struct Case {
    const char* name;
    int32_t start;
    std::vector<Stop> stops;
  } cases[] = {
      {"Enter on each offer", 0, {{0, "\"C 3\": ", "\r"}, {3, "\"C 5\": ", "\r"}, {5, "Quit: ", "\r"}}},
      // Begun in the list's last entry: the offers run from entry 1 and end when the
      // cursor is back at that entry.
      {"begun in the last entry", 5, {{5, "\"C 0\": ", "\r"}, {0, "\"C 3\": ", "\r"}, {3, "Quit: ", "\r"}}},
      // A base typed with C leaves the cursor where it was.
      {"C typed", 0,
       {{0, "\"C 3\": ", "c 5\r"}, {5, "\"C 3\": ", "\r"}, {3, "\"C 5\": ", "\r"}, {5, "Quit: ", "\r"}}},
  };
  // Base 3 is packed: its one message is number 11.
  auto highest = [](int32_t n) { return n == 3 ? 11 : 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t n : {0, 3, 5}) {
      MakeBase(n, "Base " + std::to_string(n), Publics(1), n == 3 ? 10 : 0);
      SetLastRead(n, highest(n));
    }
    WriteConferences({0, 3, 5});
    Steps steps;
    for (const Stop& s : c.stops)
      steps.push_back({Prompt(highest(s.base), highest(s.base), s.shown_default), s.typed});
    std::string seen = Read(c.start, steps);
    int32_t last_base = c.stops.back().base;
    EXPECT_EQ(CurrentBaseNumber, last_base) << seen;
    EXPECT_EQ(CurrentBaseName, "Base " + std::to_string(last_base));
    // Every base left keeps its pointer at its last message, packed or not, so nothing
    // read there is new again at the next call.
    for (int32_t n : {0, 3, 5}) EXPECT_EQ(LastReadOnDisk(n), highest(n)) << "base " << n;
  }
}

TEST_F(ReadPromptTest, WithoutAConferenceListTheEndOfTheBaseIsQuit) {
  MakeBase(0, "Main Board", Publics(1));
  SetLastRead(0, 1);
  std::string seen = Read(0, {{Prompt(1, 1, "Quit: "), "\r"}});
  EXPECT_EQ(seen, "\r\n" + Prompt(1, 1, "Quit: ") + "\r\n");
}

TEST_F(ReadPromptTest, TFollowsTheReplyChainAndNReturns) {
  std::vector<TestMessage> messages = Publics(45);
  messages[39].reply_to = 37;
  MakeBase(0, "Main Board", messages);
  const std::string memorised = "P147?Message 40 memorized.  Use N to return.\r\n";
  const std::string locating = "P147?Locating original message...\r\n";
  std::string seen = Read(0, {{Prompt(1, 45, "1[+]: "), "\r"},
                              {Prompt(1, 45, "2[+]: "), "t\r"},  // message 1 answers none
                              {Prompt(1, 45, "2[+]: "), "40\r"},
                              {Prompt(1, 45, "41[+]: "), "T\r"},
                              {Prompt(1, 45, "38[+]: "), "N\r"},
                              {Prompt(1, 45, "41[+]: "), "Q\r"}});
  EXPECT_TRUE(AllFound(InOrder(
      seen, {"t\r\n\r\nP147?Message 1 memorized.  Use N to return.\r\n" + locating + "\r\n" +
                 Prompt(1, 45, "2[+]: "),
             NumberLine(40), "P126? All" + std::string(31, ' ') + "P129?37\r\n", "T\r\n\r\n" + memorised + locating,
             NumberLine(37), "N\r\nP147?Memorized message 40 restored.\r\n\r\n" + Prompt(1, 45, "41[+]: ")})))
      << seen;
  EXPECT_EQ(LastReadOnDisk(0), 40);
}

class MultiNodeReadTest : public ReadTest {
 protected:
  std::vector<std::string> NodeParameters() const override { return {"2", "/MU"}; }
  void TearDown() override {
    ReadTest::TearDown();
    SetNodeCommandLine(ParseCommandLine({}));
  }
};

TEST_F(MultiNodeReadTest, NodeMessagesAreShownBeforeEachPrompt) {
  MakeBase(0, "Main Board", Publics(2));
  const std::string block = "Message from MARY ROE on Node #3:\r\n> lunch?\r\n\r\n";
  board.Write("D/MESSAGE.2", block);
  std::string seen = Read(0, {{Prompt(1, 2, "1[+]: "), "\r"}, {Prompt(1, 2, "2[+]: "), "Q\r"}});
  EXPECT_EQ(seen.substr(0, 2 + block.size()), "\r\n" + block) << seen;
  EXPECT_FALSE(board.Exists("D/MESSAGE.2"));
  EXPECT_EQ(seen.find("lunch?"), seen.rfind("lunch?"));  // shown once
}

}  // namespace
}  // namespace zun
