// R, RE, RR and S handed over by the read prompt: the access levels, the reply header,
// the quote buffer and its limit, and the base open again for the read prompt.
#include <string>
#include <vector>

#include "enter_fixture.h"

namespace zun {
namespace {

class ReplyTest : public EnterTest {
 protected:
  void SetUp() override {
    EnterTest::SetUp();
    // Message 1 of base 0, from Mary Roe to the caller, private and already answered.
    OpenBase(0);
    CurrentHeader = MessageHeader{};
    CurrentHeader.To = "JOHN DOE";
    CurrentHeader.From = "MARY ROE";
    CurrentHeader.Subject = "Lunch";
    CurrentHeader.Status = kStatusPrivate;
    CurrentHeader.Date = "06-30-89";
    CurrentHeader.Time = "13:45:07";
    CurrentHeader.ReplyTo = 0;
    MessageLines[1] = "Line one";
    MessageLines[2] = "Line two";
    EXPECT_TRUE(AppendMessage(2));
  }
  // The read prompt's hand-over: the base open, message 1 in memory, shown or not.
  std::string Answer(const std::string& answer, const std::string& typed, bool shown = true) {
    OpenBase(0);
    EXPECT_TRUE(ReadMessage(1));
    ReadPrompt.Current = 1;
    ReadPrompt.Shown = shown;
    ReadPrompt.Hidden = false;
    ReadPrompt.Active = true;
    line.Received();
    if (!typed.empty()) line.Type(typed);
    {
      EntryWatchdog watchdog(line.peer());
      if (answer == "S") SendFromReadPrompt(); else ReplyMessage(answer);
    }
    EXPECT_TRUE(BaseIsOpen());
    return line.Received();
  }
};

TEST_F(ReplyTest, ReplyHeaderAndQuote) {
  std::string seen = Answer("R", "n\rthanks\r\rQ\r6\r7\rS\r");
  std::string date = DateStr();
  EXPECT_TRUE(InOrder(seen, {"\r\nP133?\r\n", "P134?Date: P135?" + date + "\r\n", "P134?Time: P135?",
                             "P134?  To: P135?Mary Roe\r\n", "P134?From: P135?John Doe\r\n",
                             "P134?Subj: P135?Lunch\r\n", "\r\nP61? ", "P62?"}));
  // The quote buffer as the read prompt shows the message.
  std::string rule(80, '-');
  EXPECT_TRUE(InOrder(seen, {"P65? Q\r\n", "\r\nP108?Displaying origional message...\r\n",
                             "P109?" + rule + "\r\n",
                             "P110?1> P111?P125? 1                        06-30-89 (13:45)\r\n",
                             "P110?2> P111?P126? John Doe\r\n",
                             "P110?3> P111?P127? " + std::string("Mary Roe") + std::string(26, ' ') + "P130?\r\n",
                             "P110?4> P111?P128? Lunch\r\n", "P110?5> P111? \r\n",
                             "P110?6> P111?Line one\r\n", "P110?7> P111?Line two\r\n", "P113? ", "P114? "}));
  EXPECT_FALSE(Holds(seen, "8>"));
  // Quoted lines follow the typed one.
  ASSERT_EQ(MessagesOnDisk(), 2);
  MessageHeader h = HeaderOnDisk(2);
  EXPECT_EQ(h.To, "MARY ROE");
  EXPECT_EQ(h.From, "JOHN DOE");
  EXPECT_EQ(h.Subject, "Lunch");
  EXPECT_EQ(h.ReplyTo, 1);
  EXPECT_EQ(h.Status, kStatusPublic);
  EXPECT_EQ(h.Date, date);
  std::string bar = "MR\xB3";
  EXPECT_EQ(LinesOnDisk(2), (std::vector<std::string>{"thanks", bar + "Line one", bar + "Line two"}));
  EXPECT_TRUE(Holds(seen, "\rSaved. Main Board: #2        \r\n\r\n"));
  // Starting the reply wrote the read prompt's place; the save does not move it.
  EXPECT_EQ(LastReadOnDisk(), 1);
}

TEST_F(ReplyTest, AddresseeByAnswer) {
  struct Case {
    const char* answer;
    bool anonymous;
    const char* to;
    const char* from;
  } cases[] = {
      {"R", false, "MARY ROE", "JOHN DOE"},
      {"RE", false, "MARY ROE", "JOHN DOE"},
      {"RR", false, "JOHN DOE", "JOHN DOE"},  // RR keeps the addressee
      {"R", true, "MARY ROE", "ANONYMOUS"},
  };
  int32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    AnonymousBase = c.anonymous;
    Answer(c.answer, "y\rok\r\rS\r");
    MessageHeader h = HeaderOnDisk(++number);
    EXPECT_EQ(h.To, c.to);
    EXPECT_EQ(h.From, c.from);
    EXPECT_EQ(h.ReplyTo, 1);
    EXPECT_EQ(h.Status, kStatusPrivate);
  }
}

TEST_F(ReplyTest, NothingShownGoesOnAsANewMessage) {
  std::string seen = Answer("R", "bill bloggs\rNews\r\rhi\r\rS\r", false);
  EXPECT_TRUE(InOrder(seen, {"P53?\r\n", "P56? ", "P60? ", "Saved. Main Board: #2"}));
  EXPECT_FALSE(Holds(seen, "P133?"));
  MessageHeader h = HeaderOnDisk(2);
  EXPECT_EQ(h.To, "BILL BLOGGS");
  EXPECT_EQ(h.ReplyTo, 0);
}

TEST_F(ReplyTest, AccessLevelsAndEmptySubject) {
  CurrentUser.SecLevel = 9;
  std::string seen = Answer("S", "");
  EXPECT_EQ(seen, "** Access too low to S)end Messages **\r\n\n");
  seen = Answer("RR", "");
  EXPECT_EQ(seen, "** Access too low to R)eply to Messages **\r\n\n");
  // At the level: S is a new message; an empty subject drops it with an empty line.
  CurrentUser.SecLevel = 10;
  seen = Answer("S", "\r\r");
  EXPECT_TRUE(InOrder(seen, {"\r\nP53?\r\n", "P60? \r\n\r\n"}));
  EXPECT_FALSE(Holds(seen, "P61?"));
  seen = Answer("S", "\rNews\r\rhi\r\rA\r");
  EXPECT_TRUE(Holds(seen, "P65? A\r\n\r\n"));
  EXPECT_EQ(MessagesOnDisk(), 1);
  EXPECT_TRUE(Holds(Log(), "Message entry aborted"));
}

TEST_F(ReplyTest, QuotingStopsAtTheEndOfTheLineBuffer) {
  std::string typed = "n\r";
  for (int k = 1; k <= 100; ++k) typed += "t\r";
  for (int q = 0; q < 51; ++q) typed += "Q\r6\r7\r";  // 2 lines each: 102 asked, 100 fit
  std::string seen = Answer("R", typed + "S\r");
  EXPECT_TRUE(Holds(seen, "P114? 7\r\nThat was line 200, the last one a message can hold.\r\n"));
  std::vector<std::string> lines = LinesOnDisk(2);
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines[99], "t");
  // The quote buffer is not worn away by the lines quoted behind line 100.
  for (size_t k = 100; k < 200; ++k)
    EXPECT_EQ(lines[k], std::string("MR\xB3") + (k % 2 == 0 ? "Line one" : "Line two")) << k;
}

}  // namespace
}  // namespace zun
