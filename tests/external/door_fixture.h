// Shared fixture of the door tests: a board directory that is the current directory
// and drive C:, node 1 with a known caller in record 1 of ZUN.USR, a clean console, and
// a remote caller's line through the in-process peer backend on COM1, driven by the
// real serial driver.
//
// Endings of the node (batch door, F3, F4) end the process, so they run in a death-test
// child ("threadsafe": the binary is started again for the one test). The child works
// in the parent's directory (ZUN_DOOR_TEST_DIR), so the parent can check the files; at
// exit it puts the caller's bytes and DTR on stderr for the pattern to look at.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "external/external.h"
#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/com_backend_peer.h"
#include "pc/com_ports.h"
#include "pc/crt.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "pc/window.h"
#include "serial/serial.h"
#include "shared/user_record.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// Ten emulated seconds per real second, unless a test (or the parent of a death-test
// child) chose the clock: hang-up grace periods and fixed pauses pass quickly.
inline const bool kDoorTestClock = [] {
  setenv("ZUN_CLOCK", "1990-01-02T12:00:00", 0);
  setenv("ZUN_CLOCK_RATE", "10", 0);
  return true;
}();

inline constexpr const char* kSharedDirVariable = "ZUN_DOOR_TEST_DIR";

inline UserRecord DoorCaller() {
  UserRecord u;
  u.Name = "JOHN DOE";
  u.From = "SPRINGFIELD, IL";
  u.Phone = "(555)555-1234";
  u.DOB = "07/04/60";
  u.Computer = "IBM PC";
  u.Password = "X";
  u.FirstCall = "01-02-89";
  u.LastCall = "06-30-89";
  u.SecLevel = 20;
  u.Calls = 5;
  u.CurrentBase = "0";
  u.HelpLev = 1;
  u.TimeLeft = 45;
  u.LstDLchk = "00-00-00";
  u.Option1 = "1";
  u.Option2 = "|";
  return u;
}

// Waits (real time) until done() holds; false after about 5 s.
template <typename Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    if (const char* shared = getenv(kSharedDirVariable); shared && *shared) {
      dir_ = shared;
      owned_ = false;
    } else {
      char tmpl[] = "/tmp/zun_doors_XXXXXX";
      dir_ = mkdtemp(tmpl);
      setenv(kSharedDirVariable, dir_.c_str(), 1);
    }
    if (!getcwd(old_dir_, sizeof old_dir_)) old_dir_[0] = 0;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("ZUN_DRIVE_C", dir_.c_str(), 1);
    mkdir((dir_ + "/TEXT").c_str(), 0755);
    SetNodeCommandLine(ParseCommandLine({"1"}));
    NodeConfig = NodeConfigRecord{};
    NodeConfig.TextDirectory = "TEXT";
    NodeConfig.ComPort = 2;
    NodeConfig.ModemSpeed = 19200;
    NodeState = NodeStateRecord{};
    SetConnectSpeed(2400);
    OpenActivityLog("AUDIT1.TXT");
    VideoReset(kLightGreyOnBlack);
    CrtReset();
    WindowKitReset();
    DosConsoleReset();
    CrtWindow(1, 1, 23, 80);
    FlushKeys();
    SkipLines = 0;
    Write("ZUN1.TXT", "Press a key\r\nMore\r\nY/N/S\r\n");
    LoadPrompts("ZUN1.TXT");
    SetCaller(DoorCaller());
    LocalSession = true;
  }
  void TearDown() override {
    reporting = false;
    Disconnect();
    LocalSession = false;
    CloseLog();
    unsetenv("ZUN_DRIVE_C");
    if (!owned_) return;
    unsetenv(kSharedDirVariable);
    if (old_dir_[0] && chdir(old_dir_) != 0) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static std::string ScreenText24() {
    std::string s;
    for (int c = 1; c <= kScreenCols; ++c) s += char(ReadCell(24, c).ch);
    return s;
  }
  bool Exists(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
  void SetCaller(const UserRecord& user) {
    CurrentUser = user;
    UserNumber = 1;
    uint8_t bytes[kUserRecordSize] = {};
    PackUser(user, bytes);
    Write("ZUN.USR", std::string(reinterpret_cast<const char*>(bytes), kUserRecordSize));
  }
  UserRecord SavedCaller() const {
    std::string file = Read("ZUN.USR");
    if (file.size() < kUserRecordSize) return {};
    return UnpackUser(reinterpret_cast<const uint8_t*>(file.data()));
  }

  // A remote session: the caller on COM2 through the peer, the driver open at speed.
  void ConnectCaller(int32_t speed = 2400) {
    auto peer = std::make_unique<ComPeerBackend>();
    peer_ = peer.get();
    AttachComBackend(2, std::move(peer));
    static bool initialised = [] {
      ComConfigure(false, 0, false, false, false);
      ComInit(0, 0, 0, 0, 0);
      return true;
    }();
    (void)initialised;
    ComOpen(2, speed, 'N', 8, 1);
    LocalSession = false;
  }
  void Disconnect() {
    if (!peer_) return;
    ComClose(true);
    AttachComBackend(2, nullptr);
    peer_ = nullptr;
  }
  // What the caller received so far (kept across calls).
  std::string Received() {
    std::lock_guard<std::mutex> lock(received_mutex_);
    if (peer_) received_ += peer_->TakeTransmitted();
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
      if (!reporting || !reporting_test->peer_) return;
      std::string got = reporting_test->Received();
      std::fprintf(stderr, "DTR=%d caller: [%s]\n", (reporting_test->peer_->Outputs() & kComOutDtr) ? 1 : 0,
                   got.c_str());
    });
  }

  std::string dir_;
  bool owned_ = true;
  char old_dir_[4096];
  ComPeerBackend* peer_ = nullptr;
  std::mutex received_mutex_;
  std::string received_;
  static inline DoorTest* reporting_test = nullptr;
  static inline bool reporting = false;
};

}  // namespace zun
