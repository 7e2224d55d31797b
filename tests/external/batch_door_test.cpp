// Menu code 31: the hand-over files, exit code 0 and the line left up.
#include "door_fixture.h"
#include "menus/menus.h"

namespace zun {
namespace {

using BatchDoorTest = DoorTest;

TEST_F(BatchDoorTest, HandsTheCallOverInItsFilesAndEndsWithTheLineUp) {
  Write("TEXT/B4DOOR.TXT", "See you in the door\r\n");
  struct Case {
    bool local;
    std::string speed, pattern;
  } cases[] = {
      {false, "2400", "DTR=1 caller: \\[.*See you in the door"},
      {true, "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    for (const char* name : {"USER1.OUT", "DO1.BAT", "DORINFO1.DEF", "ZUN1.REC"}) std::remove(name);
    if (!c.local) ConnectCaller();
    LocalSession = c.local;
    ReportAtExit();
    NodeState.CallCount = 7;
    EXPECT_EXIT(
        {
          RunBatchDoor("TW2002 /N1 > TW.LOG", "MAIN.GO");
          std::_Exit(9);
        },
        ::testing::ExitedWithCode(0), c.pattern);
    EXPECT_EQ(Read("USER1.OUT"), c.speed + "\r\n1\r\nZUN1.TXT\r\nMAIN.GO\r\n720\r\n");
    EXPECT_EQ(Read("DO1.BAT"), "TW2002 /N1 > TW.LOG\r\n");
    EXPECT_NE(Read("DORINFO1.DEF").find(c.local ? "COM0\r\n" : "COM2\r\n"), std::string::npos);
    EXPECT_EQ(SavedCaller().LastCall, "01-02-90");  // saved
    // The call count survives the restart. (No ASSERT here: a death-test child runs
    // these lines of the earlier cases too, and must go on to its own case.)
    std::string state = Read("ZUN1.REC");
    EXPECT_TRUE(state.size() > 4 && state[4] == 7);
    Disconnect();
  }
}

}  // namespace
}  // namespace zun
