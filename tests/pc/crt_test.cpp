#include <gtest/gtest.h>

#include "console_fixture.h"

namespace zun {
namespace {

class CrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    FillScreen('.', 0x07);
  }
};

TEST_F(CrtTest, ColourPairsMakeAttributesWithBlinkInBit7) {
  EXPECT_EQ(MakeAttribute(7, 0), 0x07);
  EXPECT_EQ(MakeAttribute(14, 1), 0x1E);
  EXPECT_EQ(MakeAttribute(16 + 14, 1), 0x9E);
  CrtTextColor(17);
  CrtTextBackground(4);
  EXPECT_EQ(CrtTextAttr(), 0xC1);
  CrtTextColor(2);  // a new foreground drops the blink, keeps the background
  EXPECT_EQ(CrtTextAttr(), 0x42);
}

TEST_F(CrtTest, TextScrollsInsideTheWindowOnly) {
  CrtWindow(5, 10, 7, 20);
  CrtClrScr();
  CrtWrite("line1\r\nline2\r\nline3\r\nline4");
  EXPECT_EQ(ScreenText(5, 9, 13), ".line2      .");
  EXPECT_EQ(ScreenText(6, 10, 5), "line3");
  EXPECT_EQ(ScreenText(7, 10, 5), "line4");
  EXPECT_EQ(ScreenText(4, 9, 13), std::string(13, '.'));
  EXPECT_EQ(ScreenText(8, 9, 13), std::string(13, '.'));
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(CursorCol(), 15);
  EXPECT_EQ(CrtWhereX(), 6);
  EXPECT_EQ(CrtWhereY(), 3);
}

TEST_F(CrtTest, TextWrapsAtTheWindowsRightEdge) {
  CrtWindow(2, 3, 4, 7);
  CrtWrite("abcdefg");
  EXPECT_EQ(ScreenText(2, 2, 7), ".abcde.");
  EXPECT_EQ(ScreenText(3, 2, 4), ".fg.");
  // Filling the last column moves to the next line at once, scrolling at the bottom.
  CrtGotoXY(1, 3);
  CrtWrite("12345");
  EXPECT_EQ(ScreenText(3, 3, 5), "12345");
  EXPECT_EQ(ScreenText(4, 3, 5), "     ");
  EXPECT_EQ(CrtWhereY(), 3);
  EXPECT_EQ(CrtWhereX(), 1);
}

TEST_F(CrtTest, PositionsAreRelativeToTheWindow) {
  CrtWindow(1, 1, 23, 80);
  CrtGotoXY(80, 23);
  EXPECT_EQ(CursorRow(), 23);
  CrtGotoXY(1, 24);  // outside the window: ignored
  EXPECT_EQ(CursorRow(), 23);
  EXPECT_EQ(CursorCol(), 80);
  CrtWindow(10, 20, 12, 30);
  CrtGotoXY(2, 3);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(CursorCol(), 21);
  CrtWindow(0, 1, 5, 5);  // invalid: the window stays
  EXPECT_EQ(CrtWindowRect().top, 10);
}

TEST_F(CrtTest, ClrEolAndBackspaceStayInTheWindow) {
  CrtWindow(3, 5, 3, 10);
  CrtSetTextAttr(0x1F);
  CrtWrite("ab");
  CrtWrite("\b\b\bX");  // the third backspace stops at the left edge
  CrtClrEol();
  EXPECT_EQ(ScreenText(3, 4, 8), ".X     .");
  EXPECT_EQ(ReadCell(3, 10).attr, 0x1F);
  EXPECT_EQ(ReadCell(3, 11).attr, 0x07);
}

TEST_F(CrtTest, ClosedChannelFailsWithoutWriting) {
  ConsoleOutputClose();
  EXPECT_FALSE(ConsoleOutputWrite("lost"));
  EXPECT_EQ(ScreenText(1, 1, 4), "....");
  ConsoleOutputOpen();
  EXPECT_TRUE(ConsoleOutputWrite("kept"));
  EXPECT_EQ(ScreenText(1, 1, 4), "kept");
}

TEST_F(CrtTest, DirectWritesLeaveCursorAndWrapInMemoryOrder) {
  SetCursorPosition(10, 10);
  WriteDirect(1, 78, "ABCDE", 0x4E);
  EXPECT_EQ(ScreenText(1, 78, 3), "ABC");
  EXPECT_EQ(ScreenText(2, 1, 3), "DE.");
  EXPECT_EQ(ReadCell(2, 2).attr, 0x4E);
  WriteDirect(25, 79, "XYZ", 0x07);  // what falls past the screen is dropped
  EXPECT_EQ(ScreenText(25, 79, 2), "XY");
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorCol(), 10);
}

TEST_F(CrtTest, RectangleAttributeKeepsTheCharacters) {
  uint64_t before = VideoChangeCount();
  SetRectAttribute(ScreenRect{2, 2, 3, 4}, 0x00);
  EXPECT_GT(VideoChangeCount(), before);
  EXPECT_EQ(ScreenText(2, 1, 5), ".....");
  EXPECT_EQ(ReadCell(2, 2).attr, 0x00);
  EXPECT_EQ(ReadCell(3, 4).attr, 0x00);
  EXPECT_EQ(ReadCell(3, 5).attr, 0x07);
  EXPECT_EQ(ReadCell(4, 2).attr, 0x07);
  before = VideoChangeCount();
  SetCursorPosition(CursorRow(), CursorCol());  // no change, no count
  EXPECT_EQ(VideoChangeCount(), before);
}

}  // namespace
}  // namespace zun
