#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "node/config_fields.h"
#include "node/node_config.h"
#include "support/test_board.h"

namespace zun {
namespace {

void PutStr(std::string& rec, size_t offset, const std::string& s) {
  rec[offset] = char(s.size());
  rec.replace(offset + 1, s.size(), s);
}
void PutWord(std::string& rec, size_t offset, int v) {
  rec[offset] = char(v & 0xFF);
  rec[offset + 1] = char((v >> 8) & 0xFF);
}

TEST(ConfigLayout, FieldsCoverTheRecordExactlyOnce) {
  std::vector<int> owner(kNodeConfigSize, 0);
  for (const ConfigField& f : ConfigFields()) {
    int width = f.kind == ConfigKind::kText ? f.size + 1
              : f.kind == ConfigKind::kInt16 ? 2
              : f.kind == ConfigKind::kUnused ? f.size : 1;
    for (int k = 0; k < f.count; ++k)
      for (int b = 0; b < width; ++b) owner[size_t(f.offset + k * f.stride + b)]++;
  }
  for (size_t i = 0; i < kNodeConfigSize; ++i) EXPECT_EQ(owner[i], 1) << "byte " << i;
}

TEST(LoadConfig, ReadsARecordBuiltByteByByte) {
  TestBoard dir("zun_node");
  std::string rec(kNodeConfigSize, '\0');
  PutStr(rec, 0, "THE TEST BOARD");
  PutStr(rec, 31, "SYS OP");
  PutStr(rec, 64, "none");
  PutStr(rec, 85, "SECRET");
  rec[127] = 2;
  PutWord(rec, 140, 2400);
  rec[142] = 1;
  PutWord(rec, 146, 0);
  PutWord(rec, 148, -5);
  PutStr(rec, 717, "CONNECT 2400");
  rec[1203] = 30;
  PutWord(rec, 1205, 60);
  PutWord(rec, 1261, 99);
  PutWord(rec, 1357 + 2 * 5, 250);  // PageSound pause
  PutStr(rec, 1371, "C:\\TEXT");
  PutStr(rec, 1494 + 41 * 19, "D:\\AREA20");
  PutWord(rec, 2314 + 2 * 19, 50);
  PutStr(rec, 2436, "23:00:00");
  PutStr(rec, 2436 + 9 * 9, "02:00:30");
  PutStr(rec, 2526, "MAINT");
  rec[2656 + 9] = 1;
  PutStr(rec, 2666, "W");
  PutStr(rec, 2706 + 2 * 19, "N");
  dir.Write("zun2.cnf", rec);  // found whatever its case

  ASSERT_TRUE(LoadConfig(2));
  EXPECT_EQ(NodeConfig.SystemName, "THE TEST BOARD");
  EXPECT_EQ(NodeConfig.SysopName, "SYS OP");
  EXPECT_EQ(NodeConfig.ExitPassword, "none");
  EXPECT_EQ(NodeConfig.SysopPassword, "SECRET");
  EXPECT_EQ(NodeConfig.ComPort, 2);
  EXPECT_EQ(NodeConfig.ModemSpeed, 2400);
  EXPECT_EQ(NodeConfig.LockSpeed, 1);
  // Buffer sizes are carried as they are; the driver picks its defaults for 0 and below.
  EXPECT_EQ(NodeConfig.ReceiveBufferSize, 0);
  EXPECT_EQ(NodeConfig.SendBufferSize, -5);
  EXPECT_EQ(NodeConfig.Connect2400, "CONNECT 2400");
  EXPECT_EQ(NodeConfig.AnswerWait, 30);
  EXPECT_EQ(NodeConfig.BlankAfter, 60);
  EXPECT_EQ(NodeConfig.SysopLevel, 99);
  EXPECT_EQ(NodeConfig.PageSound[5], 250);
  EXPECT_EQ(NodeConfig.TextDirectory, "C:\\TEXT");
  EXPECT_EQ(NodeConfig.DownloadDirectory[19], "D:\\AREA20");
  EXPECT_EQ(NodeConfig.DownloadLevel[19], 50);
  EXPECT_EQ(NodeConfig.EventTime[0], "23:00:00");
  EXPECT_EQ(NodeConfig.EventTime[9], "02:00:30");
  EXPECT_EQ(NodeConfig.EventCommand[0], "MAINT");
  EXPECT_EQ(NodeConfig.EventForceOff[9], 1);
  EXPECT_EQ(NodeConfig.LoginStep[0], "W");
  EXPECT_EQ(NodeConfig.LoginStepWhen[19], "N");
}

TEST(LoadConfig, KeepsTrailingBlanksAndBytesBehindLengths) {
  TestBoard dir("zun_node");
  std::string rec(kNodeConfigSize, '\0');
  PutStr(rec, 2436, "23:00:00");  // str[8] full: no room for blanks inside
  PutStr(rec, 2526, "RUN  ");
  rec[2526 + 7] = 'Z';  // behind the length: ignored, but kept in raw
  dir.Write("ZUN1.CNF", rec);
  ASSERT_TRUE(LoadConfig(0));  // node 0 reads ZUN1.CNF
  EXPECT_EQ(NodeConfig.EventCommand[0], "RUN  ");
  uint8_t packed[kNodeConfigSize];
  PackConfig(NodeConfig, packed);
  EXPECT_EQ(std::memcmp(packed, rec.data(), kNodeConfigSize), 0);
}

TEST(LoadConfig, MissingOrShortFileFails) {
  TestBoard dir("zun_node");
  EXPECT_FALSE(LoadConfig(3));
  dir.Write("ZUN3.CNF", std::string(kNodeConfigSize - 1, '\0'));
  EXPECT_FALSE(LoadConfig(3));
}

}  // namespace
}  // namespace zun
