// The node's sign of life: its file is touched while the program passes through its
// waits, and left alone while the program is stuck outside them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "pc/heartbeat.h"
#include "pc/idle.h"
#include "support/test_board.h"

namespace zun {
namespace {

time_t ModifiedAt(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

TEST(Heartbeat, TouchedWhileWaitingAndNotWhileStuck) {
  TestBoard dir("zun_heartbeat");
  const std::string path = dir.path() + "/alive";
  std::ofstream(path).put('\n');
  struct utimbuf long_ago {1000, 1000};
  ASSERT_EQ(utime(path.c_str(), &long_ago), 0);
  setenv("ZUN_HEARTBEAT", path.c_str(), 1);
  StartHeartbeat();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) IdleWait(50);
  EXPECT_GT(ModifiedAt(path), 1000);

  // Stuck: no wait passed through (a lock that is never released). The beat after the
  // last wait may still come; none after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(utime(path.c_str(), &long_ago), 0);
  until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ModifiedAt(path), 1000);
  unsetenv("ZUN_HEARTBEAT");
}

}  // namespace
}  // namespace zun
