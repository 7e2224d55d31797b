// The fixed rules of transfers: PROTO.LST's columns, the estimates shown before a
// download, the upload's list line and the names a caller may type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"

namespace zun {
namespace {

// An entry has "@" in column 1, its letter in column 2, the name in columns 4 to 28 and the prefix
// from column 30, at most 7 characters. The Y line shows the edges: its name ends after "more ",
// the "t" in column 29 belongs to neither field, and the prefix is "han 25 ".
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
  // Seven "@" lines come before these, counting the lower-case one, the nameless one and both Z
  // lines. Thirteen fillers, F0 to F12, fill the list to 20, and the rest are dropped.
  for (int n = 0; n < 20; ++n) lines.push_back("@W Filler                    F" + std::to_string(n));
  lines.push_back("@V Twenty-first                V");

  ProtocolList list = ParseProtocolList(lines);
  // Lines without "@" in column 1 are kept as menu text in their order, the empty one included.
  EXPECT_EQ(list.MenuText, (std::vector<std::string>{"  Z  Zmodem", ""}));
  ASSERT_EQ(list.Entries.size(), 20u);

  struct Case {
    char letter;
    std::string name, prefix;
  };
  // Names keep the blanks that pad them to 25 characters, but a line that ends early is not
  // padded, as "Short" shows. A letter without an entry gives an empty name and prefix instead of
  // an error.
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

// Kilobytes are rounded to the nearest whole number, and the minutes are worked out from that
// rounded figure, so 511 bytes count as 0K. The result is never below one minute, even for an
// empty file.
TEST(TransferFigures, EstimatesKilobytesAndBlocks) {
  struct Case {
    int64_t size;
    int factor;
    int64_t k, minutes;
  };
  // Every division drops its remainder: 10240 x 40 div 60 = 6826. A factor of 0 is treated as 1,
  // which also avoids dividing by zero: 1024 x 40 div 60 = 682.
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
  // The protocol's name selects the block size: 1024 bytes for a name with "Ymodem" in it,
  // otherwise 128. So 10240 bytes are 10 blocks or 80. The count is rounded to the nearest block,
  // which makes 1023 bytes one Ymodem block.
  EXPECT_EQ(TransferBlocks(10 * 1024, "Ymodem-1K"), 10);
  EXPECT_EQ(TransferBlocks(10 * 1024, "YMODEM"), 80);  // "Ymodem" in this case only
  EXPECT_EQ(TransferBlocks(1000, "Zmodem"), 8);        // 7.8 blocks
  EXPECT_EQ(TransferBlocks(1023, "Ymodem"), 1);
}

// The name is padded to 12 columns, then come a blank and the size, right-aligned in 7 columns so
// that it ends in column 20. A longer size is not cut but pushes the rest to the right, as the
// nine digits show.
TEST(TransferFigures, UploadListLineKeepsItsColumns) {
  EXPECT_EQ(UploadListLine("NEW.ZIP", 14, "01-02-90", "A fine file"), "NEW.ZIP           14 01-02-90 A fine file");
  EXPECT_EQ(UploadListLine("ABCDEFGH.ZIP", 1234567, "12-31-99", "x"), "ABCDEFGH.ZIP 1234567 12-31-99 x");
  EXPECT_EQ(UploadListLine("A", 123456789, "12-31-99", "x"), "A            123456789 12-31-99 x");
  std::string line = UploadListLine("A.B", 0, "01-02-90", std::string(60, 'd'));
  // The description is cut at 49 characters: 20 columns for name and size, 10 for the date and its
  // blanks, and 49 more make a line of 79.
  EXPECT_EQ(line, "A.B" + std::string(16, ' ') + "0 01-02-90 " + std::string(49, 'd'));
  EXPECT_EQ(line.find('0'), 19u);  // column 20
}

// An empty answer from FileNameRefusal means the name is accepted. A device name is refused only
// when it is the whole part before the dot, so NULL.ZIP passes, as do COM5 and LPT4.
TEST(TransferNames, OnlyPlainDosNamesAreTakenAndARefusalSaysWhy) {
  for (const char* name : {"FILE.ZIP", "A", "ABCDEFGH.ABC", "README", "X-1_#.(!)", "a.b", "CONFIG.SYS", "COM5",
                           "NULL.ZIP", "LPT4"})
    EXPECT_EQ(FileNameRefusal(name), "") << name;
  const std::string form = "A file name has 1 to 8 characters, then optionally a dot and 1 to 3 more.";
  const std::string place = "A file name may not name a drive or a directory.";
  // Where a name breaks several rules, the order of the checks decides the reason. "..\ZUN.USR" is
  // also badly formed but is refused for its directory, and "CLOCK$" is refused as a device
  // although "$" alone is forbidden too. Device names are reported in upper case and without the
  // extension.
  struct Case {
    std::string name, why;
  } cases[] = {
      {"", form}, {".", form}, {"..", form}, {"ABCDEFGHI.ZIP", form}, {"A.ABCD", form}, {"A.", form},
      {".ZIP", form}, {"A.B.C", form},
      {"..\\ZUN.USR", place}, {"../ZUN.USR", place}, {"C:ZUN.USR", place}, {"DIR\\FILE", place},
      {"DIR/FILE", place},
      // What a shell or a command line would read as its own.
      {"A B", "A file name may not hold a blank."}, {"A>B", "A file name may not hold \">\"."},
      {"A|B", "A file name may not hold \"|\"."}, {"A&B", "A file name may not hold \"&\"."},
      {"%1", "A file name may not hold \"%\"."}, {"A;B", "A file name may not hold \";\"."},
      {"A\"B", "A file name may not hold \"\"\"."}, {"A*", "A file name may not hold \"*\"."},
      {"A?", "A file name may not hold \"?\"."}, {"$HOME", "A file name may not hold \"$\"."},
      {"A`ID`", "A file name may not hold \"`\"."}, {"IT'S.ZIP", "A file name may not hold \"'\"."},
      {"A\x1b[2J", "A file name may not hold a control character."},
      {"\x8e", "A file name may not hold \"\x8e\"."},
      {"-RF", "A file name may not begin with \"-\"."},
      // DOS devices, with or without an extension, in either case.
      {"CON", "\"CON\" is the name of a DOS device, not of a file."},
      {"nul.zip", "\"NUL\" is the name of a DOS device, not of a file."},
      {"AUX.TXT", "\"AUX\" is the name of a DOS device, not of a file."},
      {"PRN", "\"PRN\" is the name of a DOS device, not of a file."},
      {"LPT3.X", "\"LPT3\" is the name of a DOS device, not of a file."},
      {"COM1", "\"COM1\" is the name of a DOS device, not of a file."},
      {"CLOCK$", "\"CLOCK$\" is the name of a DOS device, not of a file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameRefusal(c.name), c.why) << c.name;
    // The yes-or-no check has to agree with the reason given, or callers of the two functions
    // would treat the same name differently.
    EXPECT_FALSE(IsPlainDosFileName(c.name)) << c.name;
  }
}

}  // namespace
}  // namespace zun
