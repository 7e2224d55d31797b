// The line editor: typing up to line 100 with word wrap, C, E and L; the save with its
// carbon copies and printing.
#include <string>
#include <vector>

#include "enter_fixture.h"

namespace zun {
namespace {

std::string Numbered(int from, int to) {
  std::string typed;
  for (int k = from; k <= to; ++k) typed += "l" + std::to_string(k) + "\r";
  return typed;
}

TEST_F(EnterTest, Line100EndsTypingAtTheEditorPrompt) {
  std::string seen = Enter("\rSubj\r\r" + Numbered(1, 100) + "S\r");
  EXPECT_TRUE(InOrder(seen, {"P110?  9: P111?", "P110? 10: P111?", "P110?100: P111?l100\r\n",
                             "P64?\r\n\r\nP65? "}));
  EXPECT_FALSE(Holds(seen, "101:"));
  std::vector<std::string> lines = LinesOnDisk(1);
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[99], "l100");
}

TEST_F(EnterTest, WrappedWordIsShownAndBeginsTheNextLine) {
  std::string long_line = std::string(70, 'a') + " bcdefg";
  std::string seen = Enter("\rSubj\r\r" + long_line + "\r\rS\r");
  EXPECT_TRUE(Holds(seen, "P110?  2: P111?bcd"));
  std::vector<std::string> lines = LinesOnDisk(1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(70, 'a'));
  EXPECT_EQ(lines[1], "bcdefg");
}

TEST_F(EnterTest, ContinueReopensTheLastLineWithItsText) {
  std::string seen = Enter("\rSubj\r\ra\rb\rc\rd\re\r\rC\rxyz\r\rS\r");
  EXPECT_TRUE(InOrder(seen, {"P110?  6: P111?\r\n", "P65? C\r\n", "\r\nP108?P62?\r\nP109?P63?\r\n",
                             "P110?  5: P111?e", "xyz\r\n", "P110?  6: P111?", "P65? "}));
  EXPECT_EQ(LinesOnDisk(1), (std::vector<std::string>{"a", "b", "c", "d", "exyz"}));
  // With no line typed C opens line 1, empty.
  seen = Enter("\rSubj\r\r\rC\rfirst\r\rS\r");
  EXPECT_TRUE(Holds(seen, "P65? C\r\n\r\nP108?P62?\r\nP109?P63?\r\nP110?  1: P111?first"));
  EXPECT_EQ(LinesOnDisk(2), (std::vector<std::string>{"first"}));
}

TEST_F(EnterTest, EditReplacesTheMarkedColumns) {
  struct Case {
    const char* answers;  // line number, mark, new text
    const char* line;     // line 1 afterwards
  } cases[] = {
      {"1\r    XXX\rXYZ\r", "abcdXYZhij"},  // columns 5-7
      {"1\r  x\r-\r", "ab-defghij"},        // one column, lower-case mark
      {"1\r    X  \r\r", "abcdhij"},         // up to the last character typed, blanks too
      {"1\r            X\r!\r", "abcdefghij!"},  // behind the end: appended
      {"1\r    \r", "abcdefghij"},          // no X: nothing changes
      {"2\r", "abcdefghij"},                // no such line
      {"0\r", "abcdefghij"},
      {"\r", "abcdefghij"},
  };
  int32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::string seen = Enter("\rSubj\r\rabcdefghij\r\rE\r" + std::string(c.answers) + "S\r");
    EXPECT_TRUE(Holds(seen, "\r\nP115?1P116? "));
    EXPECT_EQ(LinesOnDisk(++number), (std::vector<std::string>{c.line}));
  }
  std::string seen = Enter("\rSubj\r\rabcdefghij\r\rE\r1\r    XXX\rXYZ\rS\r");
  EXPECT_TRUE(InOrder(seen, {"\r\nP117?\r\n\r\nP118? abcdefghij\r\n", "P119? ", "\r\nP120?efgP121? ",
                             "XYZ\r\n", "P122?\r\n\r\n", "P65? "}));
}

TEST_F(EnterTest, ListShowsTheNumberedMessageWithMorePrompts) {
  std::string rule(79, '-');
  std::string seen = EnterTalking("mary roe\rSubj\r\rfirst\rsecond\r\rL\r", {{"P1?", "x"}, {"P65? ", "S\r"}});
  EXPECT_TRUE(InOrder(seen, {"P65? L\r\n", "\r\nP108?To: Mary Roe Subject: Subj\r\n",
                             "P109?" + rule + "\r\n", "P110?1> P111?first\r\n",
                             "P110?2> P111?second\r\n", "P1?", "\r\nP65? "}));
  EXPECT_EQ(MessagesOnDisk(), 1);
  // A remote caller is asked to go on after line 18 and 39; S at the second stops.
  std::string typed = "\rSubj\r\r" + Numbered(1, 45) + "\rL\r";
  seen = EnterTalking(typed, {{"P2?", " "}, {"P2?", "s"}, {"P1?", "x"}, {"P65? ", "S\r"}});
  EXPECT_TRUE(InOrder(seen, {"P110?18> P111?l18\r\nP2?\r   \rP110?19>", "P110?39> P111?l39\r\nP2?",
                             "P1?"}));
  EXPECT_FALSE(Holds(seen, "40> "));
}

TEST_F(EnterTest, CarbonCopiesGoToEachFurtherAddressee) {
  // A colour code in a CC line stays in the text but not in the addressee: upper-cased
  // it would be another sequence (ESC [ 1 M deletes a line).
  std::vector<std::string> text = {"Hello", "CC: mark smith", "cc: \x1b[1mBill Bloggs", "CC: MARY ROE"};
  std::string typed = "mary roe\rSubj\rn\r";
  for (const std::string& l : text) typed += l + "\r";
  std::string seen = Enter(typed + "\rS\r");
  // Three copies; the CC line naming the addressee adds none.
  ASSERT_EQ(MessagesOnDisk(), 3);
  const char* to[] = {"MARY ROE", "MARK SMITH", "BILL BLOGGS"};
  for (int32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    MessageHeader h = HeaderOnDisk(n);
    EXPECT_EQ(h.Number, n);
    EXPECT_EQ(h.To, to[n - 1]);
    EXPECT_EQ(h.Subject, "Subj");
    EXPECT_EQ(h.From, "JOHN DOE");
    EXPECT_EQ(LinesOnDisk(n), text);
  }
  EXPECT_TRUE(InOrder(seen, {"Saving...", "\rSaving Carbon...", "\rSaving Carbon...",
                             "\rSaved. Main Board: #3        \r\n"}));
  EXPECT_FALSE(Holds(seen, "Printing"));
  EXPECT_TRUE(Holds(Log(), "Message sent in base Main Board, #3, 4 Lines."));
  // Several new messages: the caller's pointer stays.
  EXPECT_EQ(LastReadOnDisk(), 0);
}

class PrintTest : public EnterTest {
 protected:
  std::vector<std::string> NodeParameters() const override { return {"2", "/P"}; }
};

// The printer is attached once per process, so the printing runs in a child of its own.
TEST_F(PrintTest, EachSavedCopyIsPrinted) {
  board.ShareWithChild();
  EXPECT_EXIT(
      {
        board.Write("seen.txt", Enter("mary roe\rLunch\rn\rSee you\rCC: Mark Smith\r\rS\r"));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(MessagesOnDisk(), 2);
  std::string seen = board.Read("seen.txt");
  EXPECT_TRUE(InOrder(seen, {"Saving... Printing... Saving...", "\rSaving Carbon...",
                             "\rPrinting...      \rSaving...      ", "\rSaved. Main Board: #2"}));
  std::string rule(79, '-');
  std::string body = "\r\nSee you\r\nCC: Mark Smith\r\n" + rule + "\r\n";
  EXPECT_EQ(board.Read("LPT1.PRN"),
            rule + "\r\nTO: Mary Roe FROM: John Doe RE: Lunch\r\n" + rule + body +
            rule + "\r\nTO: Mark Smith FROM: John Doe RE: Lunch\r\n" + rule + body);
}

}  // namespace
}  // namespace zun
