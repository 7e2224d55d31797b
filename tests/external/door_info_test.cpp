// The drop files: DORINFO1.DEF's 12 lines for remote and local callers and every kind
// of name, DOOR.SYS and DOOR32.SYS beside it, and where a door finds them.
#include <cstdlib>
#include <map>

#include "pc/dosfs.h"

#include "door_fixture.h"

namespace zun {
namespace {

using DoorInfoTest = DoorTest;

// Cuts the text at each CR LF and drops the pair. A file that ends in CR LF gives no extra empty
// element, while an empty line in the middle stays as "". Anything after the last CR LF comes back
// with a "<no CR LF>" mark, so an unfinished last line makes a comparison or a line count fail.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no CR LF>");
  return lines;
}

TEST_F(DoorInfoTest, TwelveLinesForTheCallerAndTheCall) {
  // A name is split at its first blank. A single word counts as the last name and leaves the first
  // name empty, and the last name is cut at 20 characters: "MARIE DE LA TOUR-DUPONT" becomes
  // "MARIE DE LA TOUR-DUP". A local session reports port COM0 and speed 0 and sets the seventh of
  // these lines to "1".
  struct Case {
    std::string name;
    bool local;
    std::vector<std::string> lines4to10;  // port, speed, "0", first, last, city, local
  } cases[] = {
      {"JOHN DOE", false, {"COM2", "2400 BAUD,N,8,1", "0", "JOHN", "DOE", "SPRINGFIELD, IL", "0"}},
      {"MERLIN", true, {"COM0", "0 BAUD,N,8,1", "0", "", "MERLIN", "SPRINGFIELD, IL", "1"}},
      {"ANNE MARIE DE LA TOUR-DUPONT", false,
       {"COM2", "2400 BAUD,N,8,1", "0", "ANNE", "MARIE DE LA TOUR-DUP", "SPRINGFIELD, IL", "0"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", false,
       {"COM2", "2400 BAUD,N,8,1", "0", "", "ABCDEFGHIJKLMNOPQRST", "SPRINGFIELD, IL", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentUser.Name = c.name;
    LocalSession = c.local;
    // These three are the defaults for an empty system and sysop name. With the seven lines of the
    // case and the level and minutes pushed below, they make twelve.
    std::vector<std::string> expected = {"UNKNOWN", "SYSOPS", "NAME"};
    expected.insert(expected.end(), c.lines4to10.begin(), c.lines4to10.end());
    expected.push_back("20");
    expected.push_back("45");
    EXPECT_EQ(DoorInfoLines(), expected);
  }
  // The file is written from the state the last case left behind: a remote caller with a one-word
  // name. That is why the line for the first name is empty here; reordering the cases changes this
  // text.
  WriteDoorInfo();
  EXPECT_EQ(Read("DORINFO1.DEF"),
            "UNKNOWN\r\nSYSOPS\r\nNAME\r\nCOM2\r\n2400 BAUD,N,8,1\r\n0\r\n\r\nABCDEFGHIJKLMNOPQRST\r\n"
            "SPRINGFIELD, IL\r\n0\r\n20\r\n45\r\n");
}

// Blanks at the end of the system name are dropped, and the sysop's name follows the caller's
// rule: "JANE Q DOE" gives "JANE" and "Q DOE", while "SYSOP" alone goes to the last name.
TEST_F(DoorInfoTest, SystemAndSysopNamesComeFromTheConfiguration) {
  struct Case {
    std::string system, sysop;
    std::vector<std::string> lines1to3;
  } cases[] = {
      {"THE DEN  ", "JANE Q DOE", {"THE DEN", "JANE", "Q DOE"}},
      {"THE DEN", "SYSOP", {"THE DEN", "", "SYSOP"}},
      {"", "", {"UNKNOWN", "SYSOPS", "NAME"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sysop);
    NodeConfig.SystemName = c.system;
    NodeConfig.SysopName = c.sysop;
    std::vector<std::string> lines = DoorInfoLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), c.lines1to3);
  }
}

TEST_F(DoorInfoTest, DoorSysAndDoor32SysDescribeTheSameCallerAndLine) {
  NodeConfig.SysopName = "JANE DOE";
  SetCaller(SampleCaller(), 7);
  struct Case {
    bool local;
    std::map<int, std::string> door_sys;  // line number -> text
    std::vector<std::string> door32;
  } cases[] = {
      {false,
       {{1, "COM2:"}, {2, "2400"}, {4, "1"}, {5, "2400"}, {10, "JOHN DOE"}, {11, "SPRINGFIELD, IL"},
        {14, ""}, {15, "20"}, {16, "5"}, {17, "06/30/89"}, {18, "2700"}, {19, "45"}, {20, "NG"},
        {26, "7"}, {32, "07/04/60"}, {35, "JANE DOE"}, {52, "0"}},
       {"2", "0", "2400", "ZUN-PC 2.0", "7", "JOHN DOE", "JOHN DOE", "20", "45", "0", "1"}},
      {true, {{1, "COM0:"}, {2, "0"}, {5, "0"}}, {"0", "0", "0", "ZUN-PC 2.0", "7", "JOHN DOE", "JOHN DOE", "20", "45", "0", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    LocalSession = c.local;
    WriteDoorInfo();
    std::vector<std::string> door_sys = Lines(Read("DOOR.SYS"));
    ASSERT_EQ(door_sys.size(), 52u);
    for (const auto& [n, text] : c.door_sys) EXPECT_EQ(door_sys[size_t(n - 1)], text) << "DOOR.SYS line " << n;
    EXPECT_EQ(Lines(Read("DOOR32.SYS")), c.door32);
  }
  // The caller's password never goes to a door.
  EXPECT_EQ(Read("DOOR.SYS").find("\r\nX\r\n"), std::string::npos);
}

TEST_F(DoorInfoTest, WithSeveralNodesTheDoorRunsInItsNodesDropDirectory) {
  StopNode();
  StartNode({"3", "/MU"});
  SetCaller(SampleCaller());
  LocalSession = true;
  // The first two commands reach seen.txt through ZUN_DROP_DIR, the last one by relative names.
  // DOOR.SYS is therefore found only if the door's current directory is the drop directory itself.
  Write("DOORS/LOOK.BAT",
        "pwd > \"$ZUN_DROP_DIR/../seen.txt\"\n"
        "printf '%s\\n' \"$ZUN_DROP_DIR\" \"$1\" >> \"$ZUN_DROP_DIR/../seen.txt\"\n"
        "sed -n 10p DOOR.SYS | tr -d '\\r' >> ../seen.txt\n");
  // The name is given as a DOS path without its extension, and the word after it must reach the
  // batch file as $1.
  RunDoor("DOORS\\LOOK arg");
  std::string node_dir = board.path() + "/NODE3";
  EXPECT_EQ(Read("seen.txt"), node_dir + "\n" + node_dir + "\narg\nJOHN DOE\n");
  for (const char* name : {"DORINFO1.DEF", "DOOR.SYS", "DOOR32.SYS"}) {
    EXPECT_TRUE(Exists(std::string("NODE3/") + name)) << name;
    EXPECT_FALSE(Exists(name)) << name;
  }
  // The last line of DOOR32.SYS is the node number, here the 3 given to StartNode.
  EXPECT_EQ(Lines(Read("NODE3/DOOR32.SYS")).back(), "3");
  // The node is back in the board directory.
  EXPECT_TRUE(DosFileExists("DOORS\\LOOK.BAT"));
}

}  // namespace
}  // namespace zun
