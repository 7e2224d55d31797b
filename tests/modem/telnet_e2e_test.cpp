// Runs telnet_e2e.py and ssh_e2e.py: Debian's telnet and ssh clients through
// zunmodem to a program on the line under zunline.
#include <gtest/gtest.h>
#include <unistd.h>

#include "harness/modem_harness.h"

namespace zun {
namespace {

TEST(TelnetClientEndToEnd, CallRingsIsAnsweredEchoesBinaryAndHangsUp) {
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  if (RunProgram({python, "-c", "import pexpect"}).exit_code != 0) GTEST_SKIP() << "no pexpect";
  if (RunProgram({"/bin/sh", "-c", "command -v telnet"}).exit_code != 0) GTEST_SKIP() << "no telnet";
  const std::string dir = std::string(ZUN_SOURCE_DIR) + "/tests/modem/";
  ProcessResult r = RunProgram({python, dir + "telnet_e2e.py", ZunBinary("zunmodem"),
                                ZunBinary("zunline"), dir + "answer_door.py"},
                               30000);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("OK"), std::string::npos) << r.output;
}

TEST(SshClientEndToEnd, RefusesWhatIsNoCallAndCarriesACallWithItsCharacterSet) {
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  if (RunProgram({python, "-c", "import pexpect"}).exit_code != 0) GTEST_SKIP() << "no pexpect";
  if (RunProgram({"/bin/sh", "-c", "command -v ssh && command -v ssh-keyscan"}).exit_code != 0)
    GTEST_SKIP() << "no ssh client";
  const std::string dir = std::string(ZUN_SOURCE_DIR) + "/tests/modem/";
  ProcessResult r = RunProgram({python, dir + "ssh_e2e.py", ZunBinary("zunmodem"),
                                ZunBinary("zunline"), dir + "answer_door.py"},
                               60000);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("OK"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace zun
