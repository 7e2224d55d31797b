#include <gtest/gtest.h>

#include "console_fixture.h"

namespace zun {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    for (int r = 1; r <= kScreenRows; ++r)
      WriteDirect(r, 1, std::string(80, char('A' + r % 26)), uint8_t(r));
    SetCursorPosition(7, 9);
    CrtSetTextAttr(0x0E);
  }
  static void Snapshot(ScreenSnapshot& s) { TakeSnapshot(s); }
  static bool SameCells(const ScreenSnapshot& a, const ScreenSnapshot& b) {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c)
        if (!(a.cells[r][c] == b.cells[r][c])) return false;
    return true;
  }
};

TEST_F(WindowTest, SingleFrameInsideClearedAndMadeTheCrtWindow) {
  ASSERT_TRUE(OpenWindow(20, 20, 3, 40, 15, 1, FrameStyle::kSingle));
  EXPECT_EQ(ScreenText(20, 20, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(ScreenText(20, 58, 3), "\xC4\xBF" + std::string(1, char('A' + 20 % 26)));
  EXPECT_EQ(ScreenText(21, 20, 1), "\xB3");
  EXPECT_EQ(ScreenText(21, 59, 1), "\xB3");
  EXPECT_EQ(ScreenText(22, 20, 1), "\xC0");
  EXPECT_EQ(ScreenText(22, 59, 1), "\xD9");
  EXPECT_EQ(ScreenText(21, 21, 38), std::string(38, ' '));
  EXPECT_EQ(ReadCell(21, 21).attr, 0x1F);
  EXPECT_EQ(ReadCell(20, 20).attr, 0x1F);
  ScreenRect w = CrtWindowRect();
  EXPECT_EQ(w.top, 21);
  EXPECT_EQ(w.left, 21);
  EXPECT_EQ(w.bottom, 21);
  EXPECT_EQ(w.right, 58);
  CrtWrite("Password: ");
  EXPECT_EQ(ScreenText(21, 21, 10), "Password: ");
  EXPECT_EQ(CrtTextAttr(), 0x1F);
}

TEST_F(WindowTest, DoubleFrameAndNoFrame) {
  ASSERT_TRUE(OpenWindow(1, 1, 25, 80, 15, 1, FrameStyle::kDouble));
  EXPECT_EQ(ScreenText(1, 1, 1) + ScreenText(1, 80, 1), "\xC9\xBB");
  EXPECT_EQ(ScreenText(25, 1, 1) + ScreenText(25, 80, 1), "\xC8\xBC");
  EXPECT_EQ(ScreenText(2, 1, 1) + ScreenText(1, 2, 1), "\xBA\xCD");
  ASSERT_TRUE(OpenWindow(5, 5, 2, 3, 0, 7, FrameStyle::kNone));
  EXPECT_EQ(ScreenText(5, 5, 3), "   ");
  EXPECT_EQ(ReadCell(6, 7).attr, 0x70);
  EXPECT_EQ(CrtWindowRect().bottom, 6);
}

TEST_F(WindowTest, ClosingRestoresScreenWindowColoursAndCursor) {
  ScreenSnapshot before, middle, after;
  Snapshot(before);
  CrtWindow(1, 1, 23, 80);
  ScreenRect base = CrtWindowRect();
  ASSERT_TRUE(OpenWindow(4, 27, 16, 54, 15, 1, FrameStyle::kSingle));
  CrtWrite("slide text that scrolls\r\n\r\n\r\n");
  Snapshot(middle);
  ASSERT_TRUE(OpenWindow(10, 24, 3, 31, 14, 4, FrameStyle::kDouble));
  CrtWrite(" Thank you");
  EXPECT_EQ(OpenWindowCount(), 2);

  ASSERT_TRUE(CloseWindow());
  Snapshot(after);
  EXPECT_TRUE(SameCells(middle, after));
  EXPECT_EQ(CrtTextAttr(), 0x1F);
  EXPECT_EQ(CrtWindowRect().top, 5);

  ASSERT_TRUE(CloseWindow());
  Snapshot(after);
  EXPECT_TRUE(SameCells(before, after));
  EXPECT_EQ(CrtTextAttr(), 0x0E);
  EXPECT_EQ(CrtWindowRect().bottom, base.bottom);
  EXPECT_EQ(CursorRow(), 1);  // where CrtWindow put it before the first window
  EXPECT_FALSE(CloseWindow());  // the base window stays
}

TEST_F(WindowTest, TheThirtyFirstWindowIsRefused) {
  for (int i = 0; i < kMaxWindows; ++i)
    ASSERT_TRUE(OpenWindow(1 + i % 5, 1 + i, 20, 40, 7, 0, FrameStyle::kSingle)) << i;
  ScreenSnapshot under;
  Snapshot(under);
  EXPECT_FALSE(OpenWindow(1, 1, 10, 10, 7, 0, FrameStyle::kSingle));
  EXPECT_EQ(OpenWindowCount(), kMaxWindows);
  // The message goes into the topmost window, which stays the current one.
  ScreenRect top = CrtWindowRect();
  EXPECT_EQ(ScreenText(top.top, top.left, 17), "Too many windows!");
  CloseAllWindows();
  EXPECT_EQ(OpenWindowCount(), 0);
  EXPECT_EQ(ScreenText(1, 1, 80), std::string(80, 'B'));
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(CursorCol(), 9);
}

TEST_F(WindowTest, WindowsThatDoNotFitChangeNothing) {
  ScreenSnapshot before, after;
  Snapshot(before);
  EXPECT_FALSE(OpenWindow(24, 1, 3, 10, 7, 0, FrameStyle::kSingle));  // past row 25
  EXPECT_FALSE(OpenWindow(1, 75, 3, 10, 7, 0, FrameStyle::kSingle));  // past column 80
  EXPECT_FALSE(OpenWindow(1, 1, 2, 10, 7, 0, FrameStyle::kDouble));   // no inside
  EXPECT_FALSE(OpenWindow(0, 1, 3, 10, 7, 0, FrameStyle::kNone));
  Snapshot(after);
  EXPECT_TRUE(SameCells(before, after));
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST_F(WindowTest, KitResetClearsTheBaseWindowToLightGreyOnBlack) {
  ASSERT_TRUE(OpenWindow(2, 2, 5, 5, 15, 1, FrameStyle::kSingle));
  WindowKitReset();
  EXPECT_EQ(OpenWindowCount(), 0);
  EXPECT_EQ(ScreenText(13), std::string(80, ' '));
  EXPECT_EQ(ReadCell(25, 80).attr, 0x07);
  EXPECT_EQ(CrtWindowRect().bottom, 25);
}

}  // namespace
}  // namespace zun
