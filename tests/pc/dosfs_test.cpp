#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dosfs.h"
#include "harness/temp_dir.h"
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
  TemporaryDir drive_d("zun_drive_d");
  const std::string& d = drive_d.path();
  setenv("ZUN_DRIVE_D", d.c_str(), 1);
  EXPECT_EQ(HostPath("D:\\STATUS.1"), d + "/STATUS.1");
  EXPECT_EQ(HostPath("d:status.1"), d + "/status.1");
  // An unmapped letter is the root of the current drive.
  EXPECT_EQ(HostPath("E:\\X"), board.path() + "/X");
}

TEST_F(DosFsTest, TextLinesEndAtCrLfLfOrALoneCrAndStopAtCtrlZ) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"one\r\ntwo\nthree\r\n\x1A" "after", {"one", "two", "three"}},
      {"last line without end", {"last line without end"}},
      {"a\rb\r\rc", {"a", "b", "", "c"}},  // a CR alone ends a line, CR CR an empty one
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\nb\n", {"a", "", "b"}},
      {"a\r\x1A\nb", {"a"}},
      {"a\x1A", {"a"}},
      {"\x1A" "a", {}},
      {"", {}},
      {"\r\n", {""}},
  };
  Lines lines;
  for (const Case& c : cases) {
    Write("t.txt", c.text);
    ASSERT_TRUE(ReadTextLines("T.TXT", lines));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
  }
  EXPECT_FALSE(ReadTextLines("missing.txt", lines));
}

// The reader takes the file in blocks: a CR LF split between two, a line longer than
// one, and the end test at each point give what a byte-by-byte reading would.
TEST_F(DosFsTest, TextReadInBlocksKeepsLinesWholeAcrossTheirEdges) {
  for (size_t k = 1; k <= 16; ++k) {
    for (size_t length : {k * 4096 - 2, k * 4096 - 1, k * 4096, k * 4096 + 1}) {
      const std::string first(length, 'x');
      Write("t.txt", first + "\r\nsecond\r\n");
      DosTextReader reader;
      ASSERT_TRUE(OpenText(reader, "T.TXT"));
      std::string line;
      EXPECT_FALSE(TextAtEnd(reader));
      ASSERT_TRUE(ReadTextLine(reader, line));
      EXPECT_EQ(line, first) << length;
      EXPECT_FALSE(TextAtEnd(reader)) << length;
      ASSERT_TRUE(ReadTextLine(reader, line));
      EXPECT_EQ(line, "second") << length;
      EXPECT_TRUE(TextAtEnd(reader)) << length;
      EXPECT_FALSE(ReadTextLine(reader, line));
      EXPECT_FALSE(TextReadFailed(reader));
      CloseText(reader);
    }
  }
  // Ctrl-Z next is the end too, and nothing behind it is read.
  Write("t.txt", "a\r\n\x1A" "b\r\n");
  DosTextReader reader;
  ASSERT_TRUE(OpenText(reader, "T.TXT"));
  std::string line;
  ASSERT_TRUE(ReadTextLine(reader, line));
  EXPECT_TRUE(TextAtEnd(reader));
  EXPECT_FALSE(ReadTextLine(reader, line));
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

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// A process stopped by SIGTERM while it replaces a file leaves the old or the new file,
// never the temporary one beside it.
TEST_F(DosFsTest, ATerminatedReplaceLeavesNoTemporaryFile) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string big(8 << 20, 'x');
    for (;;) ReplaceFile("ZUN1.REC", big);
  }
  usleep(300000);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(Names(board.path()), std::vector<std::string>{"ZUN1.REC"});
}

TEST_F(DosFsTest, LeftoversOfAKilledReplaceAreSweptAndNothingElse) {
  for (const char* name : {"ZUN1.REC", "ZUN1.REC.new123", "zun1.rec.NEW9", "ZUN1.REC.newer",
                           "ZUN1.REC.new", "ZUN2.REC.new5"})
    Write(name, "x");
  RemoveReplaceLeftovers("ZUN1.REC");
  EXPECT_EQ(Names(board.path()),
            (std::vector<std::string>{"ZUN1.REC", "ZUN1.REC.new", "ZUN1.REC.newer", "ZUN2.REC.new5"}));
}

TEST_F(DosFsTest, AFailedOpenGivesTheDosErrorNumber) {
  Write("FILE.TXT", "x");
  board.MakeFolder("DIR");
  struct Case {
    const char* path;
    const char* mode;
    int number;
  } cases[] = {
      {"MISSING.TXT", "rb", 2},    // file not found
      {"FILE.TXT\\X", "rb", 3},   // a file where a directory should be: path not found
      {"DIR", "r+b", 5},           // a directory cannot be written: access denied
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DosOpen(c.path, c.mode)) << c.path;
    EXPECT_EQ(OpenErrorNumber(), c.number) << c.path;
  }
}

TEST(DosNames, AnExtensionCountsInTheLastComponentOnly) {
  struct Case {
    const char* name;
    bool has;
  } cases[] = {{"GAME.EXE", true},     {"GAME", false},         {"DOORS.D\\GAME", false},
               {"DOORS.D/GAME", false}, {"C:GAME", false},       {"A.B\\C.BAT", true}};
  for (const Case& c : cases) EXPECT_EQ(HasExtension(c.name), c.has) << c.name;
}

TEST(DosFile, CloseReportsAWriteThatNeverReachedTheFile) {
  DosFile full(std::fopen("/dev/full", "wb"));
  ASSERT_TRUE(full);
  std::fputs("lost", full);  // buffered: only the close finds out
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(full.Close());  // nothing left to close
}

}  // namespace
}  // namespace zun
