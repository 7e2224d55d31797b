#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "harness/temp_dir.h"
#include "pc/console.h"
#include "shared/cp437.h"
#include "pc/headless_dump.h"
#include "pc/render_frame.h"

namespace zun {
namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

size_t CodePoints(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

class ScreenDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    text_ = dir_.File("screen.txt");
    attr_ = dir_.File("screen.attr");
    ResetConsole();
    StartScreenDump(text_, attr_);
  }
  void TearDown() override { StartScreenDump("", ""); }
  int FilesInDir() {
    int n = 0;
    DIR* d = opendir(dir_.path().c_str());
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
  }
  TemporaryDir dir_{"zun_screen"};
  std::string text_, attr_;
};

TEST_F(ScreenDumpTest, FlushWritesTextAndAttributeDumps) {
  WriteDirect(2, 3, "Hello", 0x1F);
  PutCell(1, 1, 0xC9, 0x07);
  PutCell(25, 80, 0x01, 0x9E);
  ConsoleFlush();

  std::vector<std::string> text = Lines(text_);
  ASSERT_EQ(text.size(), 25u);
  for (const std::string& line : text) EXPECT_EQ(CodePoints(line), 80u);
  EXPECT_EQ(text[0].substr(0, 3), "\xE2\x95\x94");  // the double corner, U+2554
  EXPECT_EQ(text[1].substr(0, 7), "  Hello");
  EXPECT_EQ(text[24].substr(79), "\xE2\x98\xBA");  // the smiley of code 01h

  std::vector<std::string> attr = Lines(attr_);
  ASSERT_EQ(attr.size(), 25u);
  for (const std::string& line : attr) EXPECT_EQ(line.size(), 160u);
  EXPECT_EQ(attr[1].substr(2 * 2, 4), "1F1F");
  EXPECT_EQ(attr[1].substr(0, 4), "0707");
  EXPECT_EQ(attr[24].substr(158), "9E");
  EXPECT_EQ(FilesInDir(), 2);  // no temporary file left behind
}

TEST_F(ScreenDumpTest, AnUnchangedScreenIsNotWrittenAgain) {
  ConsoleFlush();
  ASSERT_EQ(unlink(text_.c_str()), 0);
  ConsoleFlush();
  EXPECT_EQ(access(text_.c_str(), F_OK), -1);
  CrtWrite("x");
  ConsoleFlush();
  EXPECT_EQ(Lines(text_)[0].substr(0, 1), "x");
}

TEST(Cp437Test, GlyphsIncludeControlCodesAndLineDrawing) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0x00), " ");
  EXPECT_EQ(Cp437ToUtf8(0x03), "\xE2\x99\xA5");   // heart
  EXPECT_EQ(Cp437ToUtf8(0x7F), "\xE2\x8C\x82");   // house
  EXPECT_EQ(Cp437ToUtf8(0xB0), "\xE2\x96\x91");   // light shade
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\xE2\x94\x80");   // single horizontal
  EXPECT_EQ(Cp437ToUtf8(0xE1), "\xC3\x9F");       // sharp s
  EXPECT_EQ(Cp437ToUtf8(0xFF), "\xC2\xA0");       // no-break space
  for (int ch = 0x20; ch < 0x100; ++ch) {
    if (ch != 0x7F) {
      EXPECT_EQ(CodePointToCp437(Cp437CodePoint(uint8_t(ch))), ch);
    }
  }
}

TEST(TerminalFrameTest, ColoursMapToAnsiWithBlinkAsBrightBackground) {
  EXPECT_EQ(AttributeSgr(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(AttributeSgr(0x1F), "\x1b[0;97;44m");
  EXPECT_EQ(AttributeSgr(0x4E), "\x1b[0;93;41m");
  EXPECT_EQ(AttributeSgr(0x9E), "\x1b[0;93;104m");
}

TEST(TerminalFrameTest, OnlyChangedCellsAreRedrawn) {
  ResetConsole();
  ScreenSnapshot snap;
  TakeSnapshot(snap);
  TerminalView view;
  std::string first = BuildTerminalFrame(view, snap);
  EXPECT_NE(first.find("\x1b[1;1H"), std::string::npos);
  EXPECT_GE(first.size(), size_t(kScreenRows * kScreenCols));
  EXPECT_EQ(BuildTerminalFrame(view, snap), "");  // nothing changed, nothing sent

  PutCell(5, 10, 0xCD, 0x1E);
  PutCell(5, 11, 'Z', 0x1E);
  TakeSnapshot(snap);
  std::string frame = BuildTerminalFrame(view, snap);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[5;10H\x1b[0;93;44m\xE2\x95\x90Z\x1b[1;1H\x1b[?25h");

  SetCursorShape(CursorShape::kHidden);
  SetCursorPosition(3, 4);
  TakeSnapshot(snap);
  EXPECT_EQ(BuildTerminalFrame(view, snap), "\x1b[3;4H\x1b[?25l");
}

}  // namespace
}  // namespace zun
