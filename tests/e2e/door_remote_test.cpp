// Doors of a caller on the line: zunmodem answers a TCP caller, the node logs them in,
// and the menu's door commands run. Code 16: the door talks with the caller (NUL and
// FFh both ways) and the node takes the line back; code 31: the node ends with the
// line up and the hand-over files, and started again with /C takes the caller back.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "login_board.h"
#include "harness/modem_harness.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace login_test;

// A board whose menu has the door commands, the caller JOHN DOE, and a modem line.
struct DoorBoard {
  DoorBoard() {
    dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" + MenuSlot("D", 16, "Door", "DOOR.BAT") +
                               "\r\n" + MenuSlot("B", 31, "Batch door", "TW2002 /N1") + "\r\n" + kLogOffSlot + "\r\n");
    AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  }
  std::map<std::string, std::string> Env() const {
    std::map<std::string, std::string> env = ClockAt();
    env["ZUN_COM1"] = bank.Com1();
    return env;
  }
  // The login board first: making it clears the directory, the modem's socket too.
  static const BoardDir& Prepared(const BoardDir& board) {
    MakeLoginBoard(board);
    return board;
  }
  BoardDir dir;
  ModemBank bank{Prepared(dir).path(), 2400};
};

// Waits until the caller has received the text `times` times.
bool ReceivedTimes(TcpCaller& caller, const std::string& text, size_t times, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (Count(caller.received(), text) >= times) return true;
    caller.Drain(50);
  }
  return false;
}

bool LogIn(TcpCaller& caller) {
  if (!caller.WaitFor("<15>", 10000)) return false;
  caller.Send("JOHN DOE\r");
  if (!caller.WaitFor("<22>")) return false;
  caller.Send("SECRET\r");
  return caller.WaitFor("<30>");
}

TEST(DoorRemote, DoorTalksWithTheCallerThenTheMenuGoesOn) {
  DoorBoard b;
  b.dir.Write("DOOR.BAT", "printf 'DOOR>\\000\\377'\ndd bs=1 count=3 2>/dev/null > got.bin\nprintf '<DOOR'\n");
  NodeRun node(b.dir, {"1"}, b.Env());
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(b.bank.port());
  ASSERT_TRUE(LogIn(caller)) << caller.received();
  caller.Send("D\r");
  ASSERT_TRUE(caller.WaitFor(std::string("DOOR>\0\xff", 7))) << caller.received();
  caller.Send(std::string("\0\xffz", 3));
  ASSERT_TRUE(caller.WaitFor("<DOOR")) << caller.received();
  // The door has ended and the menu prompt is back: the node reads what comes now.
  ASSERT_TRUE(ReceivedTimes(caller, "<30>", 2)) << caller.received();
  caller.Send("G\r");
  EXPECT_TRUE(caller.WaitClosed(10000)) << caller.received();
  EXPECT_TRUE(node.WaitForText("Last Caller: JOHN DOE")) << node.Screen();
  EXPECT_EQ(b.dir.Read("got.bin"), std::string("\0\xffz", 3));
  EXPECT_NE(b.dir.Read("DORINFO1.DEF").find("COM1\r\n2400 BAUD,N,8,1\r\n"), std::string::npos);
  EXPECT_NE(b.dir.Read("AUDIT1.TXT").find("Returned from external program DOOR.BAT\r\n"), std::string::npos);
}

// A door that reads its one answer and ends leaves the keys typed after it to the menu.
TEST(DoorRemote, KeysTypedAheadOfTheDoorsEndReachTheMenu) {
  DoorBoard b;
  b.dir.Write("DOOR.BAT", "printf 'DOOR>'\ndd bs=1 count=7 2>/dev/null > got.bin\n");
  NodeRun node(b.dir, {"1"}, b.Env());
  ASSERT_TRUE(node.WaitForText("Ready for calls"));
  TcpCaller caller(b.bank.port());
  ASSERT_TRUE(LogIn(caller)) << caller.received();
  caller.Send("D\r");
  ASSERT_TRUE(caller.WaitFor("DOOR>")) << caller.received();
  caller.Send("answer\rG\r");  // one burst: the answer, then the menu's log-off
  EXPECT_TRUE(caller.WaitClosed(10000)) << caller.received();
  EXPECT_EQ(b.dir.Read("got.bin"), "answer\r");
}

TEST(DoorRemote, BatchDoorEndsTheNodeWithTheLineUpAndTheRestartTakesTheCallerBack) {
  DoorBoard b;
  std::unique_ptr<TcpCaller> caller;  // outlives the first node run
  {
    NodeRun node(b.dir, {"1"}, b.Env());
    ASSERT_TRUE(node.WaitForText("Ready for calls"));
    caller = std::make_unique<TcpCaller>(b.bank.port());
    ASSERT_TRUE(LogIn(*caller)) << caller->received();
    caller->Send("B\r");
    EXPECT_EQ(node.Wait(), 0);
  }
  EXPECT_EQ(b.dir.Read("DO1.BAT"), "TW2002 /N1\r\n");
  std::vector<std::string> out = Lines(b.dir.Read("USER1.OUT"));
  ASSERT_EQ(out.size(), 5u) << b.dir.Read("USER1.OUT");
  EXPECT_EQ(out[0], "2400");
  EXPECT_EQ(out[1], "1");
  EXPECT_EQ(out[2], "ZUN1.TXT");
  EXPECT_EQ(out[3], "MENU1.DEF");
  EXPECT_FALSE(caller->WaitClosed(1000));  // DTR kept: the call waits for the door

  NodeRun again(b.dir, {"1", "/C"}, b.Env());
  EXPECT_TRUE(ReceivedTimes(*caller, "<30>", 2)) << caller->received();  // back at the menu
  caller->Send("G\r");
  EXPECT_TRUE(caller->WaitClosed(10000)) << caller->received();
  EXPECT_FALSE(b.dir.Exists("USER1.OUT"));
}

}  // namespace
}  // namespace zun
