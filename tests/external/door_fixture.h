// Shared fixture of the door tests: a board directory that is the current directory
// and drive C:, node 1 with a known caller in record 1 of ZUN.USR, a clean console, and
// a remote caller's line through the in-process peer backend on COM1, driven by the
// real serial driver.
//
// Endings of the node (batch door, F3, F4) end the process, so they run in a death-test
// child ("threadsafe": the binary is started again for the one test). The child works
// in the parent's board (every board is shared from the start), so the parent can check
// the files; at exit it puts the caller's bytes and DTR on stderr for the pattern to look at.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "caller/wait_until.h"
#include "external/external.h"
#include "node/node.h"
#include "pc/com_ports.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "serial/serial.h"
#include "shared/user_record.h"
#include "support/caller_line.h"
#include "support/sample_users.h"
#include "support/screen.h"
#include "support/test_node.h"
#include "support/text_checks.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// Ten emulated seconds per real second, unless a test (or the parent of a death-test
// child) chose the clock: hang-up grace periods and fixed pauses pass quickly.
inline const bool kDoorTestClock = UseTestClock("1990-01-02T12:00:00", "10", true);

class DoorTest : public NodeTest {
 protected:
  DoorTest() : NodeTest("zun_doors") {}

  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ASSERT_TRUE(board.ready());
    board.ShareWithChild();
    board.MakeFolder("TEXT");
    StartNode({"1"});
    NodeConfig.ComPort = 2;
    NodeConfig.ModemSpeed = 19200;
    SetConnectSpeed(2400);
    UsePrompts({"Press a key", "More", "Y/N/S"});
    SetCaller(SampleCaller());
    LocalSession = true;
  }
  void TearDown() override {
    reporting = false;
    Disconnect();
    StopNode();
  }

  // A remote session: the caller on COM2 through the peer, the driver open at speed.
  void ConnectCaller(int32_t speed = 2400) {
    line.Connect(2, speed);
    LocalSession = false;
  }
  void Disconnect() { line.Disconnect(); }
  // What the caller received so far (kept across calls).
  std::string Received() {
    std::lock_guard<std::mutex> lock(received_mutex_);
    if (line.connected()) received_ += line.peer().TakeTransmitted();
    return received_;
  }
  bool ReceivedHolds(const std::string& text) {
    return WaitUntil([&] { return Received().find(text) != std::string::npos; });
  }
  // Everything the node's driver holds from the caller, waiting up to 2 s for count bytes.
  std::string TakeFromDriver(size_t count) {
    std::string got;
    WaitUntil([&] {
      uint8_t byte;
      while (ComGetChar(&byte)) got.push_back(char(byte));
      return got.size() >= count;
    });
    return got;
  }
  // For a death-test child: at exit the caller's bytes and DTR go to stderr.
  void ReportAtExit() {
    reporting_test = this;
    reporting = true;
    AtProgramExit([] {
      if (!reporting || !reporting_test->line.connected()) return;
      std::string got = reporting_test->Received();
      std::fprintf(stderr, "DTR=%d caller: [%s]\n", (reporting_test->line.peer().Outputs() & kComOutDtr) ? 1 : 0,
                   got.c_str());
    });
  }

  CallerLine line;
  std::mutex received_mutex_;
  std::string received_;
  static inline DoorTest* reporting_test = nullptr;
  static inline bool reporting = false;
};

}  // namespace zun
