// The fixed rules of transfers: PROTO.LST's columns, the estimates shown before a
// download, the upload's list line and the names a caller may type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"

namespace zun {
namespace {

TEST(ProtocolList, FixedColumnsLaterLettersWinAndOnlyTwentyEntriesCount) {
  std::vector<std::string> lines = {
      "  Z  Zmodem",
      "@Z Zmodem                    ZM",
      "@Y Ymodem-1K batch and more than 25 chars YM",  // the name is cut at column 28
      "@K Kermit                    K  X",              // blanks in the prefix are kept
      "@z lower case",                                  // never chosen: answers are upper-cased
      "@S",                                             // no name: choosing it chooses nothing
      "@Q Short",
      "",
      "@Z Zmodem again              ZM2",
  };
  for (int n = 0; n < 20; ++n) lines.push_back("@W Filler                    F" + std::to_string(n));
  lines.push_back("@V Twenty-first                V");

  ProtocolList list = ParseProtocolList(lines);
  EXPECT_EQ(list.MenuText, (std::vector<std::string>{"  Z  Zmodem", ""}));
  ASSERT_EQ(list.Entries.size(), 20u);

  struct Case {
    char letter;
    std::string name, prefix;
  };
  const Case cases[] = {
      {'Z', "Zmodem again             ", "ZM2"},
      {'Y', "Ymodem-1K batch and more ", "han 25 "},
      {'K', "Kermit                   ", "K  X"},
      {'Q', "Short", ""},
      {'S', "", ""},
      {'W', "Filler                   ", "F12"},  // the 13th filler is the 20th entry

      {'V', "", ""},  // the 21st entry
      {'X', "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    ProtocolChoice choice = FindProtocol(list, c.letter);
    EXPECT_EQ(choice.Name, c.name);
    EXPECT_EQ(choice.Prefix, c.prefix);
  }
}

TEST(ProtocolList, WithoutProtocolLinesEverythingIsMenuText) {
  ProtocolList list = ParseProtocolList({"No protocols today", " @Z not at column 1"});
  EXPECT_TRUE(list.Entries.empty());
  EXPECT_EQ(list.MenuText.size(), 2u);
  EXPECT_EQ(FindProtocol(list, 'Z').Name, "");
}

TEST(TransferFigures, EstimatesKilobytesAndBlocks) {
  struct Case {
    int64_t size;
    int factor;
    int64_t k, minutes;
  };
  const Case cases[] = {
      {100 * 1024, 8, 100, 8},  // ((100 x 40) div 60) div 8 = 66 div 8
      {1024, 8, 1, 1},          // 0 minutes become 1
      {1024, 1, 1, 1},
      {0, 8, 0, 1},
      {511, 8, 0, 1},
      {512, 8, 1, 1},           // half a kilobyte rounds up
      {10 * 1024 * 1024, 1, 10240, 6826},
      {int64_t(3) << 40, 64, int64_t(3) << 30, ((int64_t(3) << 30) * 40 / 60) / 64},  // no overflow
      {1024 * 1024, 0, 1024, 682},  // below 300 bps: timed as 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(RoundedKilobytes(c.size), c.k);
    EXPECT_EQ(TransferMinutes(c.size, c.factor), c.minutes);
  }
  EXPECT_EQ(TransferBlocks(10 * 1024, "Ymodem-1K"), 10);
  EXPECT_EQ(TransferBlocks(10 * 1024, "YMODEM"), 80);  // "Ymodem" in this case only
  EXPECT_EQ(TransferBlocks(1000, "Zmodem"), 8);        // 7.8 blocks
  EXPECT_EQ(TransferBlocks(1023, "Ymodem"), 1);
}

TEST(TransferFigures, UploadListLineKeepsItsColumns) {
  EXPECT_EQ(UploadListLine("NEW.ZIP", 14, "01-02-90", "A fine file"), "NEW.ZIP           14 01-02-90 A fine file");
  EXPECT_EQ(UploadListLine("ABCDEFGH.ZIP", 1234567, "12-31-99", "x"), "ABCDEFGH.ZIP 1234567 12-31-99 x");
  EXPECT_EQ(UploadListLine("A", 123456789, "12-31-99", "x"), "A            123456789 12-31-99 x");
  std::string line = UploadListLine("A.B", 0, "01-02-90", std::string(60, 'd'));
  EXPECT_EQ(line, "A.B" + std::string(16, ' ') + "0 01-02-90 " + std::string(49, 'd'));
  EXPECT_EQ(line.find('0'), 19u);  // column 20
}

TEST(TransferNames, OnlyPlainDosNamesAreTaken) {
  for (const char* name : {"FILE.ZIP", "A", "ABCDEFGH.ABC", "README", "X-1_$#.(!)", "a.b"})
    EXPECT_TRUE(IsPlainDosFileName(name)) << name;
  for (const char* name : {"", ".", "..", "..\\ZUN.USR", "../ZUN.USR", "C:ZUN.USR", "DIR\\FILE", "DIR/FILE",
                           "ABCDEFGHI.ZIP", "A.ABCD", "A.", ".ZIP", "A.B.C", "A B", "A>B", "A|B", "A&B", "%1",
                           "A;B", "A\"B", "A*", "A?", "\x8e"})
    EXPECT_FALSE(IsPlainDosFileName(name)) << name;
}

}  // namespace
}  // namespace zun
