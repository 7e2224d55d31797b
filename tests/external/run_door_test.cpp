// Menu code 16: a door on the caller's line through the serial driver, the line taken
// back afterwards, the port set again, the log line, carrier loss, and the minutes.
#include <csignal>

#include "door_fixture.h"

namespace zun {
namespace {

using RunDoorTest = DoorTest;

TEST_F(RunDoorTest, DoorTalksWithTheCallerAndTheNodeTakesTheLineBack) {
  Write("TEXT/B4DOOR.TXT", "Opening the door...\r\n");
  Write("DOOR.BAT",
        "cp DORINFO1.DEF seen.def\n"
        "printf 'door says hi'\n"
        "dd bs=1 count=3 2>/dev/null > got.bin\n"
        "printf 'bye'\n"
        ": > ended\n");  // its last deed: the door is ending
  ConnectCaller();
  std::thread caller([this] {
    if (!ReceivedHolds("door says hi")) return;
    line.peer().Send(std::string("\0\xffz", 3));
    if (!ReceivedHolds("bye")) return;
    if (!WaitUntil([this] { return Exists("ended"); })) return;
    line.peer().Send("LATE");
  });
  RunDoor("DOOR.BAT");
  caller.join();

  EXPECT_EQ(Read("seen.def"), Read("DORINFO1.DEF"));
  EXPECT_NE(Read("seen.def").find("COM2\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\n"), std::string::npos);
  EXPECT_EQ(Read("got.bin"), std::string("\0\xffz", 3));
  std::string got = Received();
  size_t before = got.find("Opening the door...");
  ASSERT_NE(before, std::string::npos) << got;
  EXPECT_NE(got.find("door says hibye", before), std::string::npos) << got;
  EXPECT_EQ(TakeFromDriver(4), "LATE");
  FlushLog();
  EXPECT_NE(Read("AUDIT1.TXT").find("Returned from external program DOOR.BAT\r\n"), std::string::npos);
  EXPECT_NE(ScreenText(24).find("JOHN DOE"), std::string::npos) << ScreenText(24);
}

TEST_F(RunDoorTest, AfterTheDoorThePortRunsAtTheConnectOrTheLockedSpeed) {
  Write("DOOR.BAT", "exit 0\n");
  struct Case {
    uint8_t lock_speed;
    uint32_t speed;
  } cases[] = {{0, 2400}, {1, 19200}};
  for (const Case& c : cases) {
    NodeConfig.LockSpeed = c.lock_speed;
    ConnectCaller(9600);  // as a door that changed the speed would leave it
    RunDoor("DOOR.BAT");
    EXPECT_EQ(line.peer().Settings().speed_bps, c.speed);
    Disconnect();
  }
}

TEST_F(RunDoorTest, CarrierLossEndsADoorThatIgnoresTheHangUp) {
  Write("STUCK.BAT", "trap '' HUP\nprintf ready\nsleep 30\n");
  ConnectCaller();
  std::thread caller([this] {
    if (ReceivedHolds("ready")) line.peer().SetLines(kComLineCts | kComLineDsr);
  });
  auto start = std::chrono::steady_clock::now();
  RunDoor("STUCK.BAT");
  caller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  FlushLog();
  EXPECT_NE(Read("AUDIT1.TXT").find("Returned from external program STUCK.BAT\r\n"), std::string::npos);
}

TEST_F(RunDoorTest, TheDoorsMinutesComeOffTheCallersTimeAcrossMidnightToo) {
  // 300 emulated seconds per real second: a door of 0.4 s takes two minutes.
  struct Case {
    std::string clock, door;
    int left;
  } cases[] = {
      {"1990-01-02T23:58:30", "sleep 0.4\n", 43},  // 23:58 to 00:00
      {"1990-01-02T12:00:05", "exit 0\n", 45},     // the same minute costs nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    Write("WAIT.BAT", c.door);
    setenv("ZUN_CLOCK", c.clock.c_str(), 1);
    setenv("ZUN_CLOCK_RATE", "300", 1);
    EXPECT_EXIT(
        {
          RunDoor("WAIT.BAT");
          std::fprintf(stderr, "left=%d saved=%d\n", CurrentUser.TimeLeft, SavedCaller().TimeLeft);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "left=" + std::to_string(c.left) + " saved=" + std::to_string(c.left));
  }
  setenv("ZUN_CLOCK", "1990-01-02T12:00:00", 1);
  setenv("ZUN_CLOCK_RATE", "10", 1);
}

}  // namespace
}  // namespace zun
