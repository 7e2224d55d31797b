// ShowMessage as the read prompt uses it: the header lines with their marks in fixed
// columns, the received mark set when the addressee reads, names in proper case, and
// the more-prompt of a long message.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "messages/read_loop.h"
#include "read_fixture.h"

namespace zun {
namespace {

class ReadShowTest : public ReadTest {};

TEST(ProperNameTest, LowerCaseWithEachWordCapitalised) {
  struct Case {
    const char* name;
    const char* proper;
  } cases[] = {
      {"NEW YORK CITY", "New York City"}, {"john  doe", "John  Doe"}, {"", ""},
      {" LEADING", " Leading"},           {"O'BRIEN-SMITH", "O'brien-smith"}, {"ALL", "All"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProperName(c.name), c.proper) << c.name;
}

TEST_F(ReadShowTest, HeaderMarksStandInTheirColumnsAndTheAddresseeMarksItReceived) {
  TestMessage m;
  m.to = "JOHN DOE";
  m.subject = "Lunch";
  m.status = kStatusPrivate;
  m.reply_to = 37;
  m.lines = {"Line one", "Line two"};
  MakeBase(0, "Main Board", {m});
  std::string quit = Prompt(1, 1, "Quit: ");
  std::string seen = Read(0, {{Prompt(1, 1, "1[+]: "), "\r"}, {quit, "1\r"}, {quit, "Q\r"}});
  const std::string pad(34 - 8, ' ');
  const std::string head = "\r\n" + NumberLine(1) + "P126? John Doe" + pad + "P129?37\r\n" + "P127? Mary Roe" +
                           pad + "P130?\r\n";
  const std::string text = "\r\nP132?Line one\r\nP132?Line two\r\n\r\n";
  EXPECT_TRUE(AllFound(InOrder(seen, {"\r\n" + head + "P128? Lunch\r\n" + text + quit,
                                      "1\r\n" + head + "P128? Lunch" + std::string(34 - 5, ' ') + "P131?\r\n" + text})))
      << seen;
  EXPECT_EQ(HeaderOnDisk(0, 1).Received, 1);
}

TEST_F(ReadShowTest, OthersReadingLeaveItUnreceived) {
  TestMessage m;
  m.to = "BILL BLOGGS";
  MakeBase(0, "Main Board", {m});
  Read(0, {{Prompt(1, 1, "1[+]: "), "\r"}, {Prompt(1, 1, "Quit: "), "Q\r"}});
  EXPECT_EQ(HeaderOnDisk(0, 1).Received, 0);
}

TEST_F(ReadShowTest, LongMessagePausesEveryScreenful) {
  TestMessage m;
  m.lines.clear();
  for (int k = 1; k <= 45; ++k) m.lines.push_back("L" + std::to_string(k));
  // A remote caller is asked after lines 18 and 39; the prompt is blanked after the key.
  const std::string first = "P132?L18\r\nP2?";
  const std::string second = "P132?L39\r\nP2?";
  const std::string quit = Prompt(1, 1, "Quit: ");
  struct Case {
    const char* name;
    std::vector<Conversation::Step> answers;
    std::vector<std::string> expected;
    const char* never;
  } cases[] = {
      {"go on, then stop", {{first, " "}, {second, "S"}},
       {first + "\r   \rP132?L19\r\n", second + "\r   \r\r\n" + quit}, "P132?L40"},
      {"non-stop", {{first, "n"}}, {first + "\r   \rP132?L19\r\n", "P132?L45\r\n\r\n" + quit}, "L39\r\nP2?"},
      {"help", {{first, "?"}, {second, "s"}}, {first + "\r   \rP3?\r\nP132?L19\r\n", second}, "P132?L40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBase(0, "Main Board", {m});
    std::vector<Conversation::Step> steps = {{Prompt(1, 1, "1[+]: "), "\r"}};
    steps.insert(steps.end(), c.answers.begin(), c.answers.end());
    steps.push_back({quit, "Q\r"});
    std::string seen = Read(0, steps);
    EXPECT_TRUE(AllFound(InOrder(seen, c.expected))) << seen;
    EXPECT_FALSE(Holds(seen, c.never)) << seen;
  }
}

// A network message keeps its kludges and SEEN-BY lines in its text; the reader shows
// the text and the origin line only, and the more-prompt counts the lines shown.
TEST_F(ReadShowTest, NetworkKludgesAndSeenByAreNeverShown) {
  TestMessage m;
  m.lines = {"\x01MSGID: 21:1/100 0000002a", "\x01" "CHRS: CP437 2"};
  for (int k = 1; k <= 18; ++k) m.lines.push_back("L" + std::to_string(k));
  for (const char* tail : {"--- ZUN", " * Origin: Hub board (21:1/100)", "SEEN-BY: 1/100 999",
                           "\x01PATH: 1/100"})
    m.lines.push_back(tail);
  MakeBase(0, "Main Board", {m});
  const std::string quit = Prompt(1, 1, "Quit: ");
  std::string seen = Read(0, {{Prompt(1, 1, "1[+]: "), "\r"}, {"P132?L18\r\nP2?", "n"}, {quit, "Q\r"}});
  EXPECT_TRUE(AllFound(InOrder(seen, {"\r\nP132?L1\r\n", "P132?L18\r\nP2?",
                                      "P132? * Origin: Hub board (21:1/100)\r\n\r\n" + quit})))
      << seen;
  for (const char* hidden : {"MSGID", "CHRS", "SEEN-BY", "PATH", "\x01"})
    EXPECT_FALSE(Holds(seen, hidden)) << hidden;
}

// A caller who leaves a long message at its more-prompt is idle: logged off after five
// idle minutes (the clock runs 600 times as fast in the child).
TEST_F(ReadShowTest, IdleCallerAtTheMorePromptIsLoggedOff) {
  TestMessage m;
  m.lines.assign(30, "text");
  MakeBase(0, "Main Board", {m});
  setenv("ZUN_CLOCK", "1989-07-05T10:00:00", 1);
  setenv("ZUN_CLOCK_RATE", "600", 1);
  ReportAtExit();
  EXPECT_EXIT(
      {
        alarm(10);  // a wait that never ends fails rather than hangs
        OpenBase(0);
        ReadMessage(1);
        ShowMessage();
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "P2\\?(.|\n)*\a\a\a\a(.|\n)*User Logged off due to inactivity");
  unsetenv("ZUN_CLOCK");
  unsetenv("ZUN_CLOCK_RATE");
}

}  // namespace
}  // namespace zun
