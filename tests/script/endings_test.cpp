// HANG and HALT: the two statements that end a call or the node.
#include <gtest/gtest.h>

#include <string>

#include "script_fixture.h"

namespace zun {
namespace {

using ::testing::ExitedWithCode;

// HALT saves the node state, keeps the log's lines and ends the node with exit code 0,
// leaving DTR up: the call stays on the line.
TEST_F(ScriptTest, HaltEndsTheNodeWithoutHangingUp) {
  ShareWithChild();
  EXPECT_EXIT(
      {
        ReportAtExit();
        NodeState.CallCount = 42;
        RunScript(CrLfLines({"title", "AUD halting now", "OUTL bye", "HALT", "OUTL never"}));
        std::exit(9);
      },
      ExitedWithCode(0), "caller: \\[bye\\|\\] dtr=1");
  std::string state = Read("ZUN1.REC");
  ASSERT_EQ(state.size(), kNodeStateSize);
  EXPECT_EQ(UnpackNodeState(reinterpret_cast<const uint8_t*>(state.data())).CallCount, 42);
  EXPECT_NE(Log().find("halting now\r\n"), std::string::npos) << Log();
}

// HANG drops the line; the run goes on, and its next output finds the carrier gone.
TEST_F(ScriptTest, HangDropsTheLineAndTheNextOutputEndsTheCall) {
  ShareWithChild();
  EXPECT_EXIT(
      {
        ReportAtExit();
        RunScript(CrLfLines({"title", "OUTL before", "HANG", "LET !2=AFTER HANG", "OUTL after"}));
        std::exit(9);
      },
      ExitedWithCode(0), "caller: \\[before\\|\\] dtr=0");
  EXPECT_NE(Log().find("Carrier Dropped"), std::string::npos) << Log();
  // The carrier ending saves the caller as the script left the record.
  EXPECT_EQ(SavedCaller().From, "AFTER HANG");
}

// A program that loops without output ends with the call: the carrier check of every
// statement ends the node once the caller has gone.
TEST_F(ScriptTest, LoopWithoutOutputEndsWhenTheCallerGoes) {
  ShareWithChild();
  EXPECT_EXIT(
      {
        line.DropCarrier();
        RunScript(CrLfLines({"title", "A:", "GOTO A"}));
        std::exit(9);
      },
      ExitedWithCode(0), "");
  EXPECT_NE(Log().find("Carrier Dropped"), std::string::npos) << Log();
}

// At the local console there is no line to drop.
TEST_F(ScriptTest, HangDoesNothingAtTheLocalConsole) {
  LocalSession = true;
  RunScript(CrLfLines({"title", "HANG", "LET !2=STILL HERE"}));
  EXPECT_EQ(CurrentUser.From, "STILL HERE");
  EXPECT_TRUE(ComIsOpen());
}

}  // namespace
}  // namespace zun
