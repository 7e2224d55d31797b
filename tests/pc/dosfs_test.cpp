#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "pc/dosfs.h"
#include "support/test_board.h"

namespace zun {
namespace {

// Each test runs in a fresh directory, which is the current directory and drive C:'s root.
class DosFsTest : public BoardTest {
 protected:
  DosFsTest() : BoardTest("zun_dosfs") {}
  void SetUp() override { ASSERT_TRUE(board.ready()); }
  void TearDown() override { unsetenv("ZUN_DRIVE_D"); }  // a test maps D: itself
};

TEST_F(DosFsTest, FindsEveryComponentIgnoringCase) {
  board.MakeFolder("Text");
  Write("Text/News.Txt", "x");
  EXPECT_EQ(HostPath("TEXT\\NEWS.TXT"), "Text/News.Txt");
  EXPECT_TRUE(DosFileExists("text/news.txt"));
  EXPECT_FALSE(DosFileExists("TEXT"));  // a directory is not a file
  // A new file keeps the name as written, inside the existing directory's real name.
  EXPECT_EQ(HostPath("TEXT\\NEW.TXT"), "Text/NEW.TXT");
}

TEST_F(DosFsTest, RootedPathsStartAtTheCurrentDrivesRoot) {
  board.MakeFolder("utext");
  Write("utext/5.mes", "m");
  EXPECT_EQ(HostPath("\\UTEXT\\5.MES"), board.path() + "/utext/5.mes");
  EXPECT_EQ(HostPath("C:\\UTEXT\\5.MES"), board.path() + "/utext/5.mes");
}

TEST_F(DosFsTest, DriveLettersMapThroughTheEnvironment) {
  char tmpl[] = "/tmp/zun_drive_d_XXXXXX";
  std::string d = mkdtemp(tmpl);
  setenv("ZUN_DRIVE_D", d.c_str(), 1);
  EXPECT_EQ(HostPath("D:\\STATUS.1"), d + "/STATUS.1");
  EXPECT_EQ(HostPath("d:status.1"), d + "/status.1");
  // An unmapped letter is the root of the current drive.
  EXPECT_EQ(HostPath("E:\\X"), board.path() + "/X");
  rmdir(d.c_str());
}

TEST_F(DosFsTest, TextLinesAcceptCrLfLfAndCtrlZ) {
  Write("a.txt", "one\r\ntwo\nthree\r\n\x1A" "after");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines("A.TXT", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  Write("b.txt", "last line without end");
  ASSERT_TRUE(ReadTextLines("b.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"last line without end"}));
  EXPECT_FALSE(ReadTextLines("missing.txt", lines));
}

TEST_F(DosFsTest, WrittenTextEndsInCrLfAndReplaceIsWhole) {
  ASSERT_TRUE(WriteTextLines("OUT.BAT", {"ECHO OFF", "CLS"}));
  std::ifstream in(board.path() + "/OUT.BAT", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "ECHO OFF\r\nCLS\r\n");
  ASSERT_TRUE(ReplaceFile("out.bat", "new"));
  std::ifstream again(board.path() + "/OUT.BAT", std::ios::binary);
  std::string now((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(now, "new");
  EXPECT_TRUE(DosRename("OUT.BAT", "MOVED.BAT"));
  EXPECT_TRUE(DosDelete("moved.bat"));
  EXPECT_FALSE(DosFileExists("MOVED.BAT"));
}

}  // namespace
}  // namespace zun
