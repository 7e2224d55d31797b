// Runs front_door_e2e.py: the starter board under zunrun, called with Debian's ssh
// and telnet clients in UTF-8 terminals and by a telnet client that says it is a
// CP437 BBS client; and the full-screen editor as those clients meet it in tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "caller_script.h"

namespace zun {
namespace {

bool ClientsInstalled() {
  return access("/usr/bin/python3", X_OK) == 0 && access("/usr/bin/ssh", X_OK) == 0 &&
         access("/usr/bin/telnet", X_OK) == 0 && access("/usr/bin/tmux", X_OK) == 0 &&
         system("/usr/bin/python3 -c 'import pexpect' 2>/dev/null") == 0;
}

TEST(FrontDoor, SshAndTelnetCallersInUtf8TerminalsAndACp437CallerShareTheBoard) {
  if (!ClientsInstalled()) GTEST_SKIP() << "python3-pexpect, tmux, ssh or telnet is not installed";
  RunCallerScript("front_door_e2e.py");
}

// The full-screen editor in tmux, over telnet and ssh (screen_editor_e2e.py).
TEST(FrontDoor, TheFullScreenEditorInARealTerminal) {
  if (!ClientsInstalled()) GTEST_SKIP() << "python3-pexpect, tmux, ssh or telnet is not installed";
  RunCallerScript("screen_editor_e2e.py");
}

}  // namespace
}  // namespace zun
