// Runs front_door_e2e.py: the starter board under zunrun, called with Debian's ssh
// and telnet clients in UTF-8 terminals and by a telnet client that says it is a
// CP437 BBS client; and the full-screen editor as those clients meet it in tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "node_harness.h"

namespace zun {
namespace {

bool ClientsInstalled() {
  return access("/usr/bin/python3", X_OK) == 0 && access("/usr/bin/ssh", X_OK) == 0 &&
         access("/usr/bin/telnet", X_OK) == 0 && access("/usr/bin/tmux", X_OK) == 0 &&
         system("/usr/bin/python3 -c 'import pexpect' 2>/dev/null") == 0;
}

// Runs tests/e2e/<script> on the built programs; its output ends in "OK" when it passed.
void RunCallerScript(const std::string& script) {
  const std::string source = ZUN_SOURCE_DIR;
  std::string command = "/usr/bin/python3 " + source + "/tests/e2e/" + script + " " + source +
                        "/tools/zunrun " + BinaryPath("src/node/zun") + " " + BinaryPath("src/modem/zunmodem") +
                        " " + BinaryPath("src/modem/zunline") + " " + BinaryPath("tools/zunnewboard") + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string output;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) output.append(buf, n);
  int status = pclose(out);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("OK"), std::string::npos) << output;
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
