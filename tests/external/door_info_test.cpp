// DORINFO1.DEF: its 12 lines for remote and local callers and for every kind of name.
#include "door_fixture.h"

namespace zun {
namespace {

using DoorInfoTest = DoorTest;

TEST_F(DoorInfoTest, TwelveLinesForTheCallerAndTheCall) {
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
    std::vector<std::string> expected = {"UNKNOWN", "SYSOPS", "NAME"};
    expected.insert(expected.end(), c.lines4to10.begin(), c.lines4to10.end());
    expected.push_back("20");
    expected.push_back("45");
    EXPECT_EQ(DoorInfoLines(), expected);
  }
  WriteDoorInfo();
  EXPECT_EQ(Read("DORINFO1.DEF"),
            "UNKNOWN\r\nSYSOPS\r\nNAME\r\nCOM2\r\n2400 BAUD,N,8,1\r\n0\r\n\r\nABCDEFGHIJKLMNOPQRST\r\n"
            "SPRINGFIELD, IL\r\n0\r\n20\r\n45\r\n");
}

}  // namespace
}  // namespace zun
