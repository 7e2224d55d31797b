// Showing and searching the file lists: the level line never shown or searched, lists
// above the caller's level refused, the pauses, and the all-areas search's stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_fixture.h"

namespace zun {
namespace {

class FileListsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // The level line of list 1 holds text that a search for "10" would find.
    Write("TEXT/FILE.1", "10\r\nZMODEM.DOC   all about Modems\r\nOTHER.TXT    nothing here\r\n");
    Write("TEXT/FILE.2", "50\r\nSECRET.ZIP   modem secrets\r\n");
    Write("TEXT/FILE.4", "0\r\nLATER.ZIP    another modem\r\n");
  }
};

TEST_F(FileListsTest, ShowsListsUntilAnEmptyAnswerHidingLevelLinesAndRefusingHigherLists) {
  CommandLine = "F 1";  // the list number typed after the command's key
  std::string got = Remote(ShowLists, {{"<1>", " "},
                                           {"<50> ", "2\r"},
                                           {"<1>", " "},
                                           {"<50> ", "X\r"},
                                           {"<50> ", "3\r"},
                                           {"<50> ", "?\r"},
                                           {"<50> ", "\r"}});
  // List 1 at once, without its level line or the question, then the pause.
  EXPECT_EQ(got.find("ZMODEM.DOC   all about Modems\r\nOTHER.TXT    nothing here\r\n<1>"), 0u) << got;
  EXPECT_EQ(got.find("10\r\n"), std::string::npos) << got;
  // List 2 is above level 20: prompt 51, its lines never shown, the pause all the same.
  EXPECT_NE(got.find("<50> 2\r\n<51>\r\n<1>"), std::string::npos) << got;
  EXPECT_EQ(got.find("SECRET"), std::string::npos) << got;
  // Not a number, or no such list: asked again without a word.
  EXPECT_NE(got.find("<50> X\r\n\r\n<50> 3\r\n\r\n<50> "), std::string::npos) << got;
  EXPECT_NE(got.find("<50> ?\r\nTHE MENU OF LISTS\r\n\r\n<50> "), std::string::npos) << got;
  EXPECT_EQ(SkipLines, 0);

  std::string log = Log();
  EXPECT_NE(log.find("File list 1 read.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("File list 2 read.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("File list 3"), std::string::npos) << log;
  EXPECT_EQ(log.find("File list X"), std::string::npos) << log;
}

TEST_F(FileListsTest, FrontEndCallerGetsNoPause) {
  FrontEndMode = true;
  CommandLine = "F 4";
  std::string got = Remote(ShowLists, {{"<50> ", "\r"}});
  FrontEndMode = false;
  EXPECT_NE(got.find("LATER.ZIP    another modem\r\n\r\n<50> "), std::string::npos) << got;
  EXPECT_EQ(got.find("<1>"), std::string::npos) << got;
}

struct SearchCase {
  std::string text, area;
  std::vector<std::string> shown, not_shown;
};

TEST_F(FileListsTest, SearchShowsMatchingLinesOfListsTheCallerMayRead) {
  const std::vector<std::string> kNoOutput = {"<145>", "<146>", "<102>", "<103>", "<1>"};
  const SearchCase cases[] = {
      // All areas: case ignored and the line shown as it is; list 2 above the caller's
      // level passed over silently; the search stops at missing list 3, so 4 is never read.
      {"modem", "a", {"<145>1...\r\n<146>ZMODEM.DOC   all about Modems\r\n<1>"}, {"SECRET", "<145>2", "LATER"}},
      {"MODEM", "1000", {"<145>1...\r\n<146>ZMODEM.DOC   all about Modems\r\n<1>"}, {"SECRET", "<145>2", "LATER"}},
      // The level line is never searched.
      {"10", "1", {"<145>1...\r\n"}, {"<146>", "<1>"}},
      {"modem", "4", {"<145>4...\r\n<146>LATER.ZIP    another modem\r\n"}, {"<1>"}},
      {"modem", "2", {"<102>\r\n"}, {"<145>", "SECRET"}},
      {"modem", "3", {"<103>\r\n"}, {"<145>"}},
      {"modem", "0", {}, kNoOutput},
      {"modem", "x", {}, kNoOutput},
      {"modem", "", {}, kNoOutput},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE("search " + c.text + " in " + c.area);
    Steps steps = {{"<100> ", c.text + "\r"}, {"<101> ", c.area + "\r"}};
    bool pauses = false;
    for (const std::string& s : c.shown) pauses = pauses || s.find("<1>") != std::string::npos;
    if (pauses) steps.push_back({"<1>", " "});
    std::string got = Remote(SearchFileLists, steps);
    for (const std::string& s : c.shown) EXPECT_NE(got.find(s), std::string::npos) << got;
    for (const std::string& s : c.not_shown) EXPECT_EQ(got.find(s), std::string::npos) << s << " in " << got;
  }
}

TEST_F(FileListsTest, SearchAsksAgainAfterTheListMenu) {
  std::string got = Remote(SearchFileLists, {{"<100> ", "other\r"}, {"<101> ", "?\r"}, {"<101> ", "1\r"}});
  EXPECT_NE(got.find("THE MENU OF LISTS\r\n<101> 1\r\n\r\n<145>1...\r\n<146>OTHER.TXT"), std::string::npos) << got;
}

TEST_F(FileListsTest, SearchPausesAfterEveryTwentyOneLinesHeadersIncluded) {
  // The counter starts at 1: header 1 and 19 lines bring it to 21, so the pause comes
  // right after the header of list 2; then 22 more lines (header 3 the last) before the next.
  std::string one = "0\r\n", two = "0\r\n";
  for (int n = 1; n <= 19; ++n) one += "HIT A" + std::to_string(n) + "\r\n";
  for (int n = 1; n <= 21; ++n) two += "HIT B" + std::to_string(n) + "\r\n";
  Write("TEXT/FILE.1", one);
  Write("TEXT/FILE.2", two);
  Write("TEXT/FILE.3", "0\r\n");
  std::remove((board.path() + "/TEXT/FILE.4").c_str());
  std::string got = Remote(SearchFileLists, {{"<100> ", "hit\r"}, {"<101> ", "A\r"}, {"<1>", " "}, {"<1>", " "},
                                             {"<1>", " "}});
  EXPECT_NE(got.find("<146>HIT A19\r\n<145>2...\r\n<1>"), std::string::npos) << got;
  EXPECT_NE(got.find("<146>HIT B21\r\n<145>3...\r\n<1>"), std::string::npos) << got;
  // List 4 is missing: the pause, and the end.
  EXPECT_NE(got.find("<145>3...\r\n<1>\r   \r<1>"), std::string::npos) << got;
  EXPECT_EQ(Count(got, "<1>"), 3u) << got;
}

}  // namespace
}  // namespace zun
