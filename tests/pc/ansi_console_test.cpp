#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "pc/console_bell.h"

namespace zun {
namespace {

struct AnsiCase {
  const char* name;
  std::vector<std::string> writes;  // separate writes to CON, in order
  int row, col;                     // where the expected text stands
  std::string text;
  int attr;  // of the first character of text; -1: not checked
  int cursor_row, cursor_col;
};

const AnsiCase kAnsiCases[] = {
    {"plain text at the cursor", {"AB"}, 1, 1, "AB", 0x07, 1, 3},
    {"position", {"\x1b[5;10HX"}, 5, 10, "X", 0x07, 5, 11},
    {"position with f and an omitted row", {"\x1b[;5fX"}, 1, 5, "X", -1, 1, 6},
    {"position home by default", {"abc\x1b[HX"}, 1, 1, "Xbc", -1, 1, 2},
    {"position clamped to the screen", {"\x1b[99;99H"}, 1, 1, " ", -1, 25, 80},
    {"up and forward", {"\x1b[10;10H\x1b[3A\x1b[2C"}, 1, 1, " ", -1, 7, 12},
    {"down by default one, back of 0 is one", {"\x1b[10;10H\x1b[B\x1b[0D"}, 1, 1, " ", -1, 11, 9},
    {"moves stop at the edges", {"\x1b[3;3H\x1b[99D\x1b[99A"}, 1, 1, " ", -1, 1, 1},
    {"save and restore", {"\x1b[3;4H\x1b[s\x1b[10;10H\x1b[uZ"}, 3, 4, "Z", -1, 3, 5},
    {"bold yellow on blue", {"\x1b[1;33;44mY"}, 1, 1, "Y", 0x1E, 1, 2},
    {"reset by 0", {"\x1b[31mA\x1b[0mB"}, 1, 2, "B", 0x07, 1, 3},
    {"reset by no parameter", {"\x1b[1;31m\x1b[mC"}, 1, 1, "C", 0x07, 1, 2},
    {"blink sets bit 7", {"\x1b[5;32;41mA"}, 1, 1, "A", 0xC2, 1, 2},
    {"reverse", {"\x1b[7mR"}, 1, 1, "R", 0x70, 1, 2},
    {"concealed shows the background", {"\x1b[44;8mH"}, 1, 1, "H", 0x11, 1, 2},
    {"colours persist between writes", {"\x1b[32m", "G"}, 1, 1, "G", 0x02, 1, 2},
    {"sequence split over writes", {"\x1b[1", ";3", "1mR"}, 1, 1, "R", 0x0C, 1, 2},
    {"ESC at the end of a write", {"A\x1b", "[2CB"}, 1, 1, "A  B", -1, 1, 5},
    {"erase to end of line", {"ABCDE\x1b[1;3H\x1b[K"}, 1, 1, "AB   ", -1, 1, 3},
    {"others ignored", {"\x1b[?25lA\x1b[=7hB\x1b[6nC\x1b[0 qD\x1b[2LE"}, 1, 1, "ABCDE", -1, 1, 6},
    {"ESC without [ is dropped", {"\x1bXY"}, 1, 1, "XY", -1, 1, 3},
    {"wrap after column 80", {"\x1b[1;79HABC"}, 1, 79, "AB", -1, 2, 2},
    {"backspace does not erase", {"abc\bX"}, 1, 1, "abX", -1, 1, 4},
    {"backspace stops at column 1", {"\b\bQ"}, 1, 1, "Q", -1, 1, 2},
    {"tab to the next stop of 8", {"a\tb"}, 1, 1, "a       b", -1, 1, 10},
    {"CR returns, LF goes down", {"abc\rX\nY"}, 1, 1, "Xbc", -1, 2, 3},
    {"control codes have glyphs", {"\x01\x1a"}, 1, 1, "\x01\x1a", -1, 1, 3},
    {"control inside a sequence acts at once", {"ab\x1b[\r2CX"}, 1, 1, "abX", -1, 1, 4},
};

void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.name; }

class AnsiTableTest : public ::testing::TestWithParam<AnsiCase> {
 protected:
  void SetUp() override { ResetConsole(); }
};

TEST_P(AnsiTableTest, CellsAndCursor) {
  const AnsiCase& c = GetParam();
  for (const std::string& w : c.writes) EXPECT_TRUE(DosConsoleWrite(w));
  EXPECT_EQ(ScreenText(c.row, c.col, int(c.text.size())), c.text);
  if (c.attr >= 0) {
    EXPECT_EQ(ReadCell(c.row, c.col).attr, c.attr);
  }
  EXPECT_EQ(CursorRow(), c.cursor_row);
  EXPECT_EQ(CursorCol(), c.cursor_col);
}

INSTANTIATE_TEST_SUITE_P(Sequences, AnsiTableTest, ::testing::ValuesIn(kAnsiCases),
                         [](const auto& case_info) {
                           std::string n;
                           for (const char* p = case_info.param.name; *p; ++p)
                             n += std::isalnum((unsigned char)*p) ? *p : '_';
                           return n;
                         });

class AnsiScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }
};

TEST_F(AnsiScreenTest, EraseDisplayClearsInTheCurrentColoursAndHomes) {
  FillScreen('x', 0x4F);
  DosConsoleWrite("\x1b[20;20H\x1b[44m\x1b[2J");
  for (int r : {1, 13, 25}) {
    EXPECT_EQ(ScreenText(r), std::string(80, ' '));
    EXPECT_EQ(ReadCell(r, 80).attr, 0x17);
  }
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 1);
}

TEST_F(AnsiScreenTest, LineFeedOnRow25ScrollsTheWholeScreenIgnoringTheCrtWindow) {
  CrtWindow(1, 1, 23, 80);  // the session window does not confine CON
  WriteDirect(1, 1, "TOP", 0x07);
  WriteDirect(2, 1, "SECOND", 0x07);
  WriteDirect(24, 1, "STATUS", 0x70);
  DosConsoleWrite("\x1b[25;1H\x1b[41mlast\r\n");
  EXPECT_EQ(ScreenText(1, 1, 6), "SECOND");
  EXPECT_EQ(ScreenText(23, 1, 6), "STATUS");
  EXPECT_EQ(ScreenText(24, 1, 4), "last");
  EXPECT_EQ(ScreenText(25, 1, 4), "    ");
  EXPECT_EQ(ReadCell(25, 1).attr, 0x47);  // the new line in the driver's colours
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(AnsiScreenTest, WritingColumn80OfRow25Scrolls) {
  DosConsoleWrite("\x1b[25;80HZ");
  EXPECT_EQ(ReadCell(24, 80).ch, 'Z');
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorCol(), 1);
}

int bells = 0;
TEST_F(AnsiScreenTest, BellRingsAndPrintsNothing) {
  bells = 0;
  SetBellHandler([] { ++bells; });
  DosConsoleWrite("a\ab");
  CrtWrite("\a");
  SetBellHandler(nullptr);
  EXPECT_EQ(bells, 2);
  EXPECT_EQ(ScreenText(1, 1, 2), "ab");
}

}  // namespace
}  // namespace zun
