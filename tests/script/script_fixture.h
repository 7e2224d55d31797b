// Shared fixture of the script tests: a temporary board that is the current directory
// and drive C:, node 1 with a prompt file whose prompt k reads "<k>", a known caller in
// record 1 of ZUN.USR, and a remote caller on COM1 through the in-process peer backend.
// What the caller types is put on the line before the script runs; what the node sent
// is taken afterwards.
//
// Endings of the node run in a death-test child (style "threadsafe": the test starts
// again in a new process). ShareWithChild makes the child use this test's directory, so
// the parent can check the files it left; ReportAtExit puts the caller's bytes and the
// state of DTR on stderr for the pattern.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "menus/menus.h"
#include "messages/message_base.h"
#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/com_backend_peer.h"
#include "pc/com_ports.h"
#include "pc/crt.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "pc/window.h"
#include "script/script.h"
#include "serial/serial.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "shared/user_record.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// A fixed day for the dates scripts write. Set before anything reads the clock.
inline const bool kScriptTestClock = [] {
  setenv("ZUN_CLOCK", "1990-01-02T12:00:00", 1);
  setenv("ZUN_CLOCK_RATE", "10", 1);
  return true;
}();
constexpr const char* kScriptToday = "01-02-90";

inline UserRecord ScriptCaller() {
  UserRecord u;
  u.Name = "JOHN DOE";
  u.From = "SPRINGFIELD, IL";
  u.Phone = "(555)555-1234";
  u.DOB = "07/04/60";
  u.Computer = "IBM PC";
  u.Password = Scramble("OLD", PasswordKey);
  u.FirstCall = "01-02-89";
  u.LastCall = "06-30-89";
  u.SecLevel = 20;
  u.Calls = 5;
  u.Lockout = 0;
  u.CurrentBase = "AN";
  u.Uploads = 3;
  u.Downloads = 4;
  u.UploadKB = 10;
  u.DownloadKB = 20;
  u.HelpLev = 1;
  u.TimeLeft = 45;
  u.LstDLchk = "00-00-00";
  u.ReservedWord = 7;
  u.Option1 = "5";
  u.Option2 = "C";
  return u;
}

// Lines joined with CR LF, as the sysop's editor writes them.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ScriptTest : public ::testing::Test {
 protected:
  static constexpr const char* kSharedDir = "ZUN_SCRIPT_SHARED_DIR";

  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    if (const char* shared = getenv(kSharedDir); shared && *shared) {
      dir_ = shared;
      owned_ = false;
    } else {
      char tmpl[] = "/tmp/zun_script_XXXXXX";
      dir_ = mkdtemp(tmpl);
    }
    if (!getcwd(old_dir_, sizeof old_dir_)) old_dir_[0] = 0;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("ZUN_DRIVE_C", dir_.c_str(), 1);
    setenv("ZUN_DRIVE_D", dir_.c_str(), 1);
    SetNodeCommandLine(ParseCommandLine({"1"}));
    NodeConfig = NodeConfigRecord{};
    NodeConfig.TextDirectory = "TEXT";
    NodeConfig.ComPort = 1;
    NodeConfig.ModemSpeed = 2400;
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
    Write("TEXT/.keep", "");
    std::string prompts;
    for (int k = 1; k <= kPromptCount; ++k) prompts += "<" + std::to_string(k) + ">\r\n";
    Write("ZUN1.TXT", prompts);
    LoadPrompts("ZUN1.TXT");
    SetCaller(ScriptCaller());
    ConnectCaller();
  }
  void TearDown() override {
    reporting_peer = nullptr;
    Disconnect();
    LocalSession = false;
    CloseLog();
    unsetenv("ZUN_DRIVE_C");
    unsetenv("ZUN_DRIVE_D");
    if (owned_) unsetenv(kSharedDir);
    if (old_dir_[0] && chdir(old_dir_) != 0) return;
    if (!owned_) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }

  // ---- The board -------------------------------------------------------------------
  // Names are host paths relative to the board ("TEXT/NEWS").
  void Write(const std::string& name, const std::string& bytes) const {
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      std::string cmd = "mkdir -p '" + dir_ + "/" + name.substr(0, slash) + "'";
      if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot make the folder of " << name;
    }
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  bool Exists(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
  std::string Log() {
    FlushLog();
    return Read("AUDIT1.TXT");
  }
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

  // ---- The caller's line -------------------------------------------------------------
  void ConnectCaller() {
    auto peer = std::make_unique<ComPeerBackend>();
    peer_ = peer.get();
    AttachComBackend(1, std::move(peer));
    static bool initialised = [] {
      ComConfigure(false, 0, false, false, false);
      ComInit(0, 0, 0, 0, 0);
      return true;
    }();
    (void)initialised;
    ComOpen(1, 2400, 'N', 8, 1);
    LocalSession = false;
  }
  void Disconnect() {
    if (!peer_) return;
    ComClose(true);
    AttachComBackend(1, nullptr);
    peer_ = nullptr;
  }
  // The caller types ahead: the bytes wait in the driver's receive queue.
  void Type(const std::string& bytes) {
    peer_->Send(bytes);
    for (int i = 0; i < 200 && peer_->PendingReceive() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last byte's interrupt
  }
  // Everything sent to the caller since the last call.
  std::string Received() {
    if (!peer_) return "";
    ComDrainOutput();
    std::string got = peer_->TakeTransmitted();
    while (peer_->WaitTransmitted(1, 30)) got += peer_->TakeTransmitted();
    return got;
  }

  // Writes the command file and runs it; gives what the caller was sent.
  std::string RunScript(const std::string& text, const std::string& name = "TEST.CMD") {
    Write(name, text);
    Received();
    RunCommandFile(name);
    return Received();
  }

  // ---- Endings -----------------------------------------------------------------------
  void ShareWithChild() const { setenv(kSharedDir, dir_.c_str(), 1); }
  // In a death-test child: the caller's bytes and DTR at the exit go to stderr.
  void ReportAtExit() {
    reporting_peer = peer_;
    static bool hooked = [] {
      AtProgramExit([] {
        if (!reporting_peer) return;
        // CR LF shown as "|", so a pattern can match the bytes on one line.
        std::string got;
        for (char c : reporting_peer->TakeTransmitted()) {
          if (c == '\n') continue;
          got += c == '\r' ? '|' : c;
        }
        bool dtr = reporting_peer->Outputs() & kComOutDtr;
        std::fprintf(stderr, "caller: [%s] dtr=%d\n", got.c_str(), dtr ? 1 : 0);
      });
      return true;
    }();
    (void)hooked;
  }

  std::string dir_;
  bool owned_ = true;
  char old_dir_[4096];
  ComPeerBackend* peer_ = nullptr;
  static inline ComPeerBackend* reporting_peer = nullptr;
};

}  // namespace zun
