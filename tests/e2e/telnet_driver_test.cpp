#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "modem_harness.h"
#include "node_harness.h"

namespace zun {
namespace {

TEST(TelnetCall, RealClientRingsIsAnsweredByTheDriverAndIsHungUp) {
  if (access("/usr/bin/telnet", X_OK) != 0 ||
      system("/usr/bin/python3 -c 'import pexpect' 2>/dev/null") != 0)
    GTEST_SKIP() << "telnet or python3-pexpect is not installed";
  BoardDir dir;
  std::string sock = dir.File("line1.sock");
  int port = FreePort();
  pid_t modem = fork();
  if (modem == 0) {
    std::string bin = BinaryPath("src/modem/zunmodem"), line = sock, tcp = "127.0.0.1:" + std::to_string(port);
    freopen((dir.File("zunmodem.log")).c_str(), "w", stderr);
    // CP437 as it is: the client's 8-bit bytes come back untouched.
    std::string calls = dir.File("calls.log");
    tcp += ":cp437";
    execl(bin.c_str(), bin.c_str(), "--line", line.c_str(), "--telnet", tcp.c_str(), "--log", calls.c_str(),
          nullptr);
    _exit(127);
  }
  for (int i = 0; i < 200 && access(sock.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pid_t echo = fork();
  if (echo == 0) {
    setenv("ZUN_COM1", ("line:" + sock).c_str(), 1);
    std::string bin = BinaryPath("tests/e2e/driver_echo");
    execl(bin.c_str(), bin.c_str(), nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the driver raises DTR
  std::string cmd = "/usr/bin/python3 '" + std::string(ZUN_SOURCE_DIR) + "/tests/e2e/telnet_driver.py' " +
                    std::to_string(port) + " > '" + dir.File("client.log") + "' 2>&1";
  int client = system(cmd.c_str());
  int status = 0;
  waitpid(echo, &status, 0);
  kill(modem, SIGTERM);
  waitpid(modem, nullptr, 0);
  EXPECT_EQ(client, 0) << dir.Read("client.log") << dir.Read("zunmodem.log");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zun
