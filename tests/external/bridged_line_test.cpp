// A program bridged to the caller's line through the serial driver, past its queues:
// every byte value both ways in bulk, a program that reads late holding the caller
// back instead of losing bytes, XOFF from the caller stopping the output, a carrier
// drop in the middle of the output, and the node's own output after the program.
#include "door_fixture.h"

namespace zun {
namespace {

using BridgedLineTest = DoorTest;

// Every byte value, many times over: far more than the driver's receive queue holds.
std::string AllByteValues(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// XON/XOFF flow control on the open driver for one test.
struct XonXoffFlow {
  XonXoffFlow() { ComConfigure(false, 0, false, false, true); }
  ~XonXoffFlow() { ComConfigure(false, 0, false, false, false); }
};

TEST_F(BridgedLineTest, EveryByteValueBothWaysPastAProgramThatReadsLate) {
  const std::string up = AllByteValues(200 * 1024);
  const std::string down = AllByteValues(300 * 1024 + 5);
  Write("DOWN.BIN", down);
  // All of the caller's bytes are sent before the program reads any of them.
  Write("ECHO.BAT", "printf ready; sleep 0.3; head -c " + std::to_string(up.size()) +
                        " > got.bin; cat DOWN.BIN; printf end; : > ended\n");
  ConnectCaller();
  std::thread caller([&] {
    if (!ReceivedHolds("ready")) return;
    line.peer().Send(up);
    if (!WaitUntil([&] { return Received().size() >= down.size() + 8; })) return;
    if (!WaitUntil([&] { return Exists("ended"); })) return;  // the program is ending
    line.peer().Send("LATE");
  });
  RunDoor("ECHO.BAT");
  caller.join();
  ComSendString("after");
  ComDrainOutput();

  EXPECT_TRUE(Read("got.bin") == up) << Read("got.bin").size() << " of " << up.size() << " bytes";
  std::string got = Received();
  EXPECT_TRUE(got.size() >= 5 && got.compare(got.size() - 5, 5, "after") == 0);
  size_t at = got.find("ready");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(got.substr(at) == "ready" + down + "endafter") << got.size() - at << " bytes from the program on";
  EXPECT_EQ(TakeFromDriver(4), "LATE");
}

TEST_F(BridgedLineTest, XoffFromTheCallerStopsTheOutputUntilXon) {
  const std::string text = AllByteValues(64 * 1024);
  std::string plain;  // without XON and XOFF, which the driver takes as flow control
  for (char c : text) plain.push_back(c == 0x11 || c == 0x13 ? '.' : c);
  Write("TEXT.BIN", plain);
  // The program writes once it has read the byte the caller sends after the XOFF.
  Write("TALK.BAT", "printf ready; head -c 1 > /dev/null; : > writing; cat TEXT.BIN; printf end\n");
  ConnectCaller();
  XonXoffFlow flow;
  std::string held;
  std::thread caller([&] {
    if (!ReceivedHolds("ready")) return;
    size_t before = Received().size();
    line.peer().Send("\x13" "g");
    if (!WaitUntil([&] { return Exists("writing"); })) return;
    // The program is writing. Output that ignored the XOFF would reach the caller at
    // once: this is a window in which nothing may arrive, kept short.
    WaitUntil([&] { return Received().size() > before; }, 200);
    held = Received();
    line.peer().Send("\x11");
  });
  RunDoor("TALK.BAT");
  caller.join();
  size_t at = held.find("ready");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(held.substr(at) == "ready") << held.size() - at - 5 << " bytes went out after the XOFF";
  EXPECT_TRUE(Received().substr(at) == "ready" + plain + "end");
}

TEST_F(BridgedLineTest, CarrierDropInTheMiddleOfTheOutputEndsTheProgram) {
  Write("FLOOD.BAT", "printf ready; exec cat /dev/zero\n");
  ConnectCaller();
  line.peer().SetTransmitLimit(1 << 20);
  std::thread caller([this] {
    if (!ReceivedHolds("ready")) return;
    WaitUntil([this] { return Received().size() > (1 << 20); });
    line.peer().SetLines(kComLineCts | kComLineDsr);
  });
  auto start = std::chrono::steady_clock::now();
  RunDoor("FLOOD.BAT");
  caller.join();
  EXPECT_GT(Received().size(), size_t(1 << 20));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  FlushLog();
  EXPECT_NE(Read("AUDIT1.TXT").find("Returned from external program FLOOD.BAT\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zun
