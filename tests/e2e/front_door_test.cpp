// Runs front_door_e2e.py: the starter board under zunrun, called with Debian's ssh
// and telnet clients in UTF-8 terminals and by a telnet client that says it is a
// CP437 BBS client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "node_harness.h"

namespace zun {
namespace {

TEST(FrontDoor, SshAndTelnetCallersInUtf8TerminalsAndACp437CallerShareTheBoard) {
  if (access("/usr/bin/python3", X_OK) != 0 || access("/usr/bin/ssh", X_OK) != 0 ||
      access("/usr/bin/telnet", X_OK) != 0 || system("/usr/bin/python3 -c 'import pexpect' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pexpect, ssh or telnet is not installed";
  const std::string source = ZUN_SOURCE_DIR;
  std::string command = "/usr/bin/python3 " + source + "/tests/e2e/front_door_e2e.py " + source +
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

}  // namespace
}  // namespace zun
