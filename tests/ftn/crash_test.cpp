// zunftn killed (kill -9) at every point of a toss and of a scan, and a toss on a
// full disk: run again, each message is stored once and sent once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "ftn_fixture.h"
#include "harness/child_process.h"
#include "support/message_files.h"
#include "support/small_disk.h"

namespace zun {
namespace {

// zunftn in the current directory; killed after delay when one is given. Its exit
// code, or -1 when it was killed before it ended.
int RunZunftn(const std::string& command, std::chrono::microseconds delay) {
  ChildProcess zunftn;
  if (!zunftn.Start({ZUN_BIN_DIR "/tools/zunftn", command}, ChildOptions().StderrTo("/dev/null"))) return -1;
  if (delay.count() > 0) {
    std::this_thread::sleep_for(delay);
    zunftn.Kill();
  }
  int code = zunftn.Wait(300000);
  return zunftn.signaled() ? -1 : code;
}

// Kills the command ever later, until one run gets to its end by itself; then once
// more to its end. The number of runs that were killed. The delay grows by a third each
// time, so a fast build (a toss of a few milliseconds) is cut as often as a sanitizer
// build's (hundreds of milliseconds), each in a few dozen runs.
int KillUntilItFinishes(const std::string& command) {
  int killed = 0;
  for (auto delay = std::chrono::microseconds(100);;
       delay = std::chrono::microseconds(delay.count() + delay.count() / 3 + 1)) {
    int rc = RunZunftn(command, delay);
    if (rc >= 0) {
      EXPECT_EQ(rc, 0);
      break;
    }
    ++killed;
  }
  EXPECT_EQ(RunZunftn(command, std::chrono::microseconds(0)), 0);
  return killed;
}

class CrashTest : public FtnTest {
 protected:
  void SetUp() override {
    FtnTest::SetUp();
    board.Write("BOARD.INI", kBoardIni);
  }
  // Every whole record of the base: none torn, each message's lines there.
  void ExpectWholeBase(int32_t base) {
    std::string n = std::to_string(base);
    EXPECT_EQ(board.Read("M" + n + ".MES").size() % kMessageHeaderSize, 0u);
    long lines = long(board.Read("M" + n + ".TXT").size() / kLineRecordSize);
    for (const StoredMessage& m : Base(base)) {
      EXPECT_LE(m.header.TextEnd, lines);
      EXPECT_FALSE(m.lines.empty());
    }
  }
};

TEST_F(CrashTest, ATossKilledAnywhereStoresEachMessageOnce) {
  std::vector<PackedMessage> messages;
  for (int k = 0; k < 1500; ++k) messages.push_back(Echo(k % 2 ? "FSX_GEN" : "LOCAL_ONLY", std::to_string(k), "text " + std::to_string(k)));
  Inbound("0001.pkt", PacketFrom("21:1/100", {messages.begin(), messages.begin() + 700}));
  Inbound("0002.pkt", PacketFrom("21:1/100", {messages.begin() + 700, messages.end()}));
  int killed = KillUntilItFinishes("toss");
  EXPECT_GT(killed, 5);
  ExpectWholeBase(1);
  ExpectWholeBase(4);
  std::map<std::string, int> seen;
  for (int32_t base : {1, 4})
    for (const StoredMessage& m : Base(base)) ++seen[m.header.Subject];
  EXPECT_EQ(seen.size(), 1500u);
  for (const auto& [subject, times] : seen) EXPECT_EQ(times, 1) << subject;
  EXPECT_FALSE(board.Exists("FTN/INBOUND/0001.pkt"));
  EXPECT_FALSE(board.Exists("FTN/INBOUND/0002.pkt"));
}

TEST_F(CrashTest, AScanKilledAnywhereSendsEachMessageOnce) {
  for (int k = 1; k <= 300; ++k) Post(1, "JOHN CALLER", "ALL", "Post " + std::to_string(k), {"text"});
  int killed = KillUntilItFinishes("scan");
  EXPECT_GT(killed, 3);
  for (const char* uplink : {"hub", "other"}) {
    std::map<std::string, int> sent;
    for (const Packet& p : Sent(uplink))
      for (const PackedMessage& m : p.messages) ++sent[m.subject];
    EXPECT_EQ(sent.size(), 300u) << uplink;
    for (const auto& [subject, times] : sent) EXPECT_EQ(times, 1) << uplink << " " << subject;
  }
  // No half-written bundle is left, and none is listed that is not there.
  for (const auto& e : std::filesystem::recursive_directory_iterator(board.path() + "/FTN/OUTBOUND"))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(CrashTest, AFullDiskRefusesKeepsThePacketAndTossesItLater) {
  std::vector<PackedMessage> messages;
  for (int k = 0; k < 400; ++k) messages.push_back(Echo("FSX_GEN", std::to_string(k), std::string(70, 'x')));
  std::string packet = PacketFrom("21:1/100", messages);
  SmallDisk disk(160);
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  // The board's files again, on the small disk.
  auto here = [](const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  };
  for (const char* n : {"1", "2", "3", "4"}) {
    here(std::string("M") + n + ".MES", "");
    here(std::string("M") + n + ".TXT", "");
    here(std::string("M") + n + ".USR", "Base\r\n");
  }
  std::filesystem::create_directories("FTN/INBOUND");
  here("FTN/INBOUND/0001.pkt", packet);
  disk.LeavePagesFree(6);
  TossFigures f;
  EXPECT_FALSE(Toss(config, f));
  EXPECT_TRUE(std::filesystem::exists("FTN/INBOUND/0001.pkt"));
  size_t stored = Base(1).size();
  EXPECT_GT(stored, 0u);
  EXPECT_LT(stored, 400u);
  EXPECT_EQ(std::filesystem::file_size("M1.MES") % kMessageHeaderSize, 0u);
  disk.LeavePagesFree(150);
  TossFigures again;
  EXPECT_TRUE(Toss(config, again));
  EXPECT_EQ(Base(1).size(), 400u);
  EXPECT_EQ(again.dupes, long(stored));
  EXPECT_FALSE(std::filesystem::exists("FTN/INBOUND/0001.pkt"));
}

}  // namespace
}  // namespace zun
