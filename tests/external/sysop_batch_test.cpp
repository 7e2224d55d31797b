// F3 and F4 at a prompt: the batch file talks to the caller, then the call is hung up,
// the log says why, and the node ends with exit code 0.
#include "door_fixture.h"

namespace zun {
namespace {

using SysopBatchTest = DoorTest;

TEST_F(SysopBatchTest, F3AndF4RunTheirBatchFilesThenHangUp) {
  Write("F3.BAT", "printf 'F3 says goodbye'\n");
  Write("f4.bat", "printf 'F4 locks you out'\n");
  struct Case {
    uint8_t scan;
    std::string log_text, words;
    uint8_t lockout;
  } cases[] = {
      {0x3D, "LOGOFF batch file by F3", "F3 says goodbye", 0},
      {0x3E, "LOCKOUT batch file by F4", "F4 locks you out", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log_text);
    Write("AUDIT1.TXT", "");
    SetCaller(SampleCaller());
    ConnectCaller();
    ReportAtExit();
    EXPECT_EXIT(
        {
          StuffKey(PcKey{0, c.scan});
          InputLine("Go");
          std::_Exit(9);
        },
        ::testing::ExitedWithCode(0), "DTR=0 caller: \\[Go \r\n" + c.words + "\\]");
    std::string log = Read("AUDIT1.TXT");
    std::string head = "{*} User sent to " + c.log_text + " at ";
    // No ASSERT: a death-test child runs the earlier cases' checks too and must go on.
    size_t at = log.find(head);
    EXPECT_NE(at, std::string::npos) << log;
    if (at != std::string::npos) {
      std::string time = log.substr(at + head.size(), 8);
      EXPECT_TRUE(time.size() == 8 && time[2] == ':' && time[5] == ':') << log;
      EXPECT_EQ(log.substr(at + head.size() + 8), " on 01-02-90 {*}\r\n");
    }
    EXPECT_EQ(SavedCaller().Lockout, c.lockout);
    EXPECT_TRUE(Exists("ZUN1.REC"));
    Disconnect();
  }
}

}  // namespace
}  // namespace zun
