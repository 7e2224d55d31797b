// F9's DOS shell: what the caller is told, the log lines, the node's directory kept,
// and a shell that cannot be started.
#include <atomic>

#include "door_fixture.h"
#include "pc/crt.h"

namespace zun {
namespace {

using DosShellTest = DoorTest;

// Looks at one row at a time, so text that wraps onto a second row is not found.
bool ScreenHolds(const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (Holds(ScreenText(row), text)) return true;
  return false;
}

TEST_F(DosShellTest, TheCallerWaitsWhileTheSysopHasAShell) {
  Write("SHELL.SH", "#!/bin/sh\npwd > shell.pwd\ncd /\n");
  // SHELL names this script directly, so it needs the execute bit to be started.
  chmod((board.path() + "/SHELL.SH").c_str(), 0755);
  const std::string told =
      "\r\n\r\nSysop temporarily taking over system... Please wait.\r\n\r\n"
      "BBS now ready for your use. Thankyou for waiting.\r\n\r\n";
  struct Case {
    bool local;
    std::string shell, caller_gets;
    bool fails;
  } cases[] = {
      {false, board.path() + "/SHELL.SH", told, false},
      {true, board.path() + "/SHELL.SH", "", false},
      {false, board.path() + "/NO-SUCH-SHELL", told, true},  // the caller is told all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    // The log and shell.pwd start fresh in each case: the log is compared whole, and an old
    // shell.pwd would make the failing shell look as if it had run.
    Write("AUDIT1.TXT", "");
    std::remove("shell.pwd");
    setenv("SHELL", c.shell.c_str(), 1);
    ConnectCaller();
    LocalSession = c.local;
    std::atomic<bool> error_shown{false};
    // DosShell keeps this thread until it returns, so a second one polls the screen for the error
    // meanwhile. DOS error 2 is "file not found". The join must come before error_shown is judged.
    std::thread watch([&] {
      if (c.fails) error_shown = WaitUntil([] { return ScreenHolds("DOS ERROR #2 WHILE EXECUTING SHELL"); });
    });
    DosShell();
    watch.join();
    EXPECT_EQ(error_shown, c.fails);
    // The text arrives over the line with a delay, so the test waits for the expected length
    // before comparing. A local session expects nothing and goes straight on.
    WaitUntil([&] { return Received().size() >= c.caller_gets.size(); });
    EXPECT_EQ(Received(), c.caller_gets);
    EXPECT_EQ(Read("shell.pwd"), c.fails ? "" : board.path() + "\n");
    // The script ends with "cd /", which must not move the node.
    EXPECT_EQ(DosGetCurrentDirectory(), board.path());
    FlushLog();
    EXPECT_EQ(Read("AUDIT1.TXT"), "DOS shell entered locally\r\nReturned from DOS shell\r\n");
    EXPECT_EQ(CrtWindowRect().bottom, 23);
    Disconnect();
    // Otherwise the next case would compare against this caller's text too.
    received_.clear();
  }
  unsetenv("SHELL");
}

}  // namespace
}  // namespace zun
