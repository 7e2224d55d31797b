#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "node/command_line.h"
#include "node/node_state.h"
#include "support/small_disk.h"
#include "support/test_board.h"

namespace zun {
namespace {

TEST(NodeState, RoundTripThroughTheRecFile) {
  TestBoard dir("zun_node");
  SetNodeCommandLine(ParseCommandLine({"02"}));
  NodeState = NodeStateRecord{};
  NodeState.PrinterToggle = true;
  NodeState.AlarmToggle = true;
  NodeState.KeyboardLock = true;
  NodeState.CallCount = -2;
  NodeState.LastCaller = std::string(50, 'X');  // cut to 40 in the file
  NodeState.LastCallDate = "12-22-26";
  NodeState.LastCallTime = "09:05:03";
  SaveNodeState();
  std::string bytes = dir.Read("ZUN02.REC");
  ASSERT_EQ(bytes.size(), 65u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(uint8_t(bytes[4]), 0xFE);
  EXPECT_EQ(uint8_t(bytes[5]), 0xFF);
  EXPECT_EQ(bytes[6], 40);
  EXPECT_EQ(bytes.substr(48, 8), "12-22-26");

  NodeState = NodeStateRecord{};
  LoadNodeState();
  EXPECT_TRUE(NodeState.PrinterToggle);
  EXPECT_FALSE(NodeState.AvailableToggle);
  EXPECT_TRUE(NodeState.AlarmToggle);
  EXPECT_FALSE(NodeState.KeyboardLock);  // never kept
  EXPECT_EQ(NodeState.CallCount, -2);
  EXPECT_EQ(NodeState.LastCaller, std::string(40, 'X'));
  EXPECT_EQ(NodeState.LastCallTime, "09:05:03");
}

TEST(NodeState, MissingFileGivesEverythingOff) {
  TestBoard dir("zun_node");
  SetNodeCommandLine(ParseCommandLine({"5"}));
  NodeState.PrinterToggle = true;
  NodeState.CallCount = 7;
  NodeState.LastCaller = "SOMEONE";
  LoadNodeState();
  EXPECT_FALSE(NodeState.PrinterToggle);
  EXPECT_EQ(NodeState.CallCount, 0);
  EXPECT_EQ(NodeState.LastCaller, "");
}

TEST(ActivityLog, CutsLinesAndReachesDiskOnFlush) {
  TestBoard dir("zun_node");
  NodeState = NodeStateRecord{};
  dir.Write("AUDIT7.TXT", "old line\r\n");
  OpenActivityLog("AUDIT7.TXT");
  LogLine(std::string(100, 'a'));
  LogLine("Normal logoff at 10:00:00 on 12-22-26");
  EXPECT_EQ(dir.Read("AUDIT7.TXT"), "old line\r\n");  // still in the buffer
  FlushLog();
  EXPECT_EQ(dir.Read("AUDIT7.TXT"),
            "old line\r\n" + std::string(80, 'a') + "\r\nNormal logoff at 10:00:00 on 12-22-26\r\n");
  // A full buffer goes to disk by itself.
  for (int i = 0; i < 20; ++i) LogLine(std::string(60, 'b'));
  EXPECT_GT(dir.Read("AUDIT7.TXT").size(), 1000u);
  CloseLog();
  EXPECT_EQ(dir.Read("AUDIT7.TXT").size(), 10 + 82 + 39 + 20 * 62u);
  EXPECT_FALSE(dir.Exists("LPT1.PRN"));  // printer toggle off: nothing printed
}

// A full disk neither ends the node for a log line nor tears the log's last line: the
// lines wait for room, and past what is kept the oldest are counted as lost.
TEST(ActivityLog, AFullDiskHoldsTheLinesBackAndTearsNothing) {
  TestBoard dir("zun_node");
  NodeState = NodeStateRecord{};
  SmallDisk disk(8);
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  const std::string old = std::string(4094, 'o') + "\r\n";  // one whole page
  std::ofstream("AUDIT9.TXT", std::ios::binary) << old;
  OpenActivityLog("AUDIT9.TXT");
  disk.LeavePagesFree(0);
  for (int i = 0; i < 20; ++i) LogLine(std::string(60, 'b'));  // past the buffer: a write
  FlushLog();
  EXPECT_EQ(std::filesystem::file_size("AUDIT9.TXT"), old.size());
  for (int i = 0; i < 2000; ++i) LogLine("line " + std::to_string(i));  // more than is kept
  std::filesystem::remove(".filler");
  LogLine("room again");
  CloseLog();
  std::ifstream in("AUDIT9.TXT", std::ios::binary);
  std::string log(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(log.substr(0, old.size()), old);
  std::string added = log.substr(old.size());
  EXPECT_LT(added.find(" log lines were lost: the disk was full\r\n"), 5u) << added.substr(0, 100);
  EXPECT_EQ(added.find(std::string(60, 'b')), std::string::npos);  // the oldest went
  EXPECT_NE(added.find("\r\nline 1999\r\nroom again\r\n"), std::string::npos);
}

TEST(ActivityLog, PrinterToggleCopiesLinesToLpt1) {
  TestBoard dir("zun_node");
  NodeState = NodeStateRecord{};
  NodeState.PrinterToggle = true;
  OpenActivityLog("AUDIT8.TXT");
  LogLine("{*} Instant Logoff by F1 at 10:00:00 on 12-22-26 {*}");
  EXPECT_EQ(dir.Read("LPT1.PRN"), "{*} Instant Logoff by F1 at 10:00:00 on 12-22-26 {*}\r\n");
  CloseLog();
  NodeState.PrinterToggle = false;
}

}  // namespace
}  // namespace zun
