#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "harness/board_dir.h"
#include "harness/child_process.h"
#include "harness/modem_harness.h"

namespace zun {
namespace {

TEST(TelnetCall, RealClientRingsIsAnsweredByTheDriverAndIsHungUp) {
  if (access("/usr/bin/telnet", X_OK) != 0 ||
      system("/usr/bin/python3 -c 'import pexpect' 2>/dev/null") != 0)
    GTEST_SKIP() << "telnet or python3-pexpect is not installed";
  BoardDir dir;
  // CP437 as it is: the client's 8-bit bytes come back untouched.
  ModemDaemon modem;
  modem.dir = dir.path();
  modem.remove_dir = false;
  std::string sock = dir.File("line1.sock");
  ASSERT_TRUE(modem.Start({"--line", sock, "--telnet", "127.0.0.1:0:cp437"}, 0)) << modem.Log();
  ChildProcess echo;
  ASSERT_TRUE(echo.Start({BinaryPath("tests/e2e/driver_echo")}, ChildOptions().AddEnv("ZUN_COM1=line:" + sock)));
  ASSERT_TRUE(modem.WaitForLog("UART connected", 5000)) << modem.Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the driver raises DTR
  std::string cmd = "/usr/bin/python3 '" + std::string(ZUN_SOURCE_DIR) + "/tests/e2e/telnet_driver.py' " +
                    std::to_string(modem.telnet_port) + " > '" + dir.File("client.log") + "' 2>&1";
  int client = system(cmd.c_str());
  int status = echo.Wait(10000);
  modem.Stop();
  EXPECT_EQ(client, 0) << dir.Read("client.log") << dir.Read("zunmodem.log");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace zun
