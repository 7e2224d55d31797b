// Saving a message when the disk is full or read-only, and after a save killed between
// its lines and its header: the base keeps exactly what it held, and the next save
// numbers and places its message as if the failed one had never been tried.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/term_fixture.h"
#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "support/small_disk.h"

namespace zun {
namespace {

long Size(const char* name) {
  std::error_code error;
  auto size = std::filesystem::file_size(name, error);
  return error ? -1 : long(size);
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserNumber = 1;
    PackOffset = 0;
    CurrentBaseNumber = 0;
  }
  void TearDown() override { CloseBase(); }

  // Base 1 in the current directory with one message of one line.
  static void MakeBaseWithOneMessage() {
    ASSERT_TRUE(CreateEmptyFile("M1.MES") && CreateEmptyFile("M1.TXT"));
    OpenBase(1);
    ASSERT_TRUE(Append(1));
  }
  static bool Append(int lines) {
    CurrentHeader = MessageHeader{};
    CurrentHeader.To = "ALL";
    CurrentHeader.From = "JOHN DOE";
    CurrentHeader.Subject = "Full";
    for (int k = 1; k <= lines; ++k) MessageLines[k] = "line " + std::to_string(k);
    return AppendMessage(lines);
  }

  TermBoard board;
};

TEST_F(FullDiskTest, ARefusedSaveLeavesTheBaseAsItWas) {
  // No page, one page and two pages free: the last two once tore a line record and kept
  // orphan lines.
  for (int free_pages : {0, 1, 2}) {
    SCOPED_TRACE(free_pages);
    SmallDisk disk(24);
    if (!disk.ready()) GTEST_SKIP() << disk.why();
    MakeBaseWithOneMessage();
    long headers = Size("M1.MES"), lines = Size("M1.TXT");
    disk.LeavePagesFree(free_pages);
    EXPECT_FALSE(Append(200));  // 200 lines need three pages more
    EXPECT_EQ(Size("M1.MES"), headers);
    EXPECT_EQ(Size("M1.TXT"), lines);
    EXPECT_EQ(MessageCount(), 1);
    std::filesystem::remove(".filler");
    ASSERT_TRUE(Append(2));
    EXPECT_EQ(CurrentHeader.Number, 2);
    EXPECT_EQ(CurrentHeader.TextStart, 1);
    CloseBase();
  }
}

TEST_F(FullDiskTest, AReadOnlyBaseRefusesTheSaveAndKeepsItsFiles) {
  SmallDisk disk(16);
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  MakeBaseWithOneMessage();
  CloseBase();
  ASSERT_TRUE(disk.MakeReadOnly());
  OpenBase(1);
  EXPECT_FALSE(Append(2));
  EXPECT_EQ(Size("M1.MES"), long(kMessageHeaderSize));
  EXPECT_EQ(Size("M1.TXT"), long(kLineRecordSize));
  ASSERT_TRUE(ReadMessage(1));  // what was there still reads
  EXPECT_EQ(MessageLines[1], "line 1");
}

// A node killed after the lines and before the header leaves lines no header names:
// readers never see them, and the next message goes behind them.
TEST_F(FullDiskTest, LinesOfAnInterruptedSaveStayUnseen) {
  MakeBaseWithOneMessage();
  {
    std::ofstream txt("M1.TXT", std::ios::binary | std::ios::app);
    uint8_t record[kLineRecordSize];
    PackLineRecord("orphan", record);
    txt.write(reinterpret_cast<const char*>(record), sizeof record);
  }
  EXPECT_EQ(MessageCount(), 1);
  ASSERT_TRUE(Append(1));
  EXPECT_EQ(CurrentHeader.Number, 2);
  EXPECT_EQ(CurrentHeader.TextStart, 2);
  ASSERT_TRUE(ReadMessage(2));
  EXPECT_EQ(CurrentLineCount, 1);
  EXPECT_EQ(MessageLines[1], "line 1");
}

}  // namespace
}  // namespace zun
