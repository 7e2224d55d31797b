// Shared fixture of the terminal tests: a board directory that is drive C: (and holds
// drive D:), a clean console laid out as during a session, node 2 with a known caller,
// and a remote caller's line through the in-process peer backend on COM1.
//
// Forced endings end the process, so they run in a child (EXPECT_EXIT, death test style
// "threadsafe": the test binary is started again for the one test). ShareBoardWithChild
// makes the child work in this test's directory, so the parent can check the files the
// ending left; ReportAtExit puts the caller's bytes and the screen on stderr, where
// EXPECT_EXIT's pattern can look for the texts.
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

// A temporary directory that is the current directory and drive C:, with D:\ in "D".
// When ZUN_TERM_SHARED_DIR names a directory (a death-test child), that one is used
// and left for the parent to check and remove.
class TermBoard {
 public:
  TermBoard() {
    if (const char* shared = getenv(kSharedDirVariable); shared && *shared) {
      path_ = shared;
      owned_ = false;
    } else {
      char tmpl[] = "/tmp/zun_term_XXXXXX";
      path_ = mkdtemp(tmpl);
    }
    if (!getcwd(old_dir_, sizeof old_dir_)) old_dir_[0] = 0;
    if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path_;
    mkdir_p(path_ + "/D");
    setenv("ZUN_DRIVE_C", path_.c_str(), 1);
    setenv("ZUN_DRIVE_D", (path_ + "/D").c_str(), 1);
  }
  ~TermBoard() {
    unsetenv("ZUN_DRIVE_C");
    unsetenv("ZUN_DRIVE_D");
    if (owned_) unsetenv(kSharedDirVariable);
    if (old_dir_[0] && chdir(old_dir_) != 0) return;
    if (owned_) {
      std::string cmd = "rm -rf '" + path_ + "'";
      if (system(cmd.c_str()) != 0) return;
    }
  }
  TermBoard(const TermBoard&) = delete;
  TermBoard& operator=(const TermBoard&) = delete;

  const std::string& path() const { return path_; }
  // Names are host paths relative to the board ("D/MESSAGE.2", "TEXT/NEWS").
  void Write(const std::string& name, const std::string& bytes) const {
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) mkdir_p(path_ + "/" + name.substr(0, slash));
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  bool Exists(const std::string& name) const {
    return access((path_ + "/" + name).c_str(), F_OK) == 0;
  }
  // A death-test child started from here works in this directory.
  void ShareWithChild() const { setenv(kSharedDirVariable, path_.c_str(), 1); }

 private:
  static constexpr const char* kSharedDirVariable = "ZUN_TERM_SHARED_DIR";
  static void mkdir_p(const std::string& dir) {
    std::string cmd = "mkdir -p '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot make " << dir;
  }
  std::string path_;
  bool owned_ = true;
  char old_dir_[4096];
};

// The caller's end of the line: a peer backend on COM1 with the driver open on it.
class CallerLine {
 public:
  void Connect() {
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
  }
  void Disconnect() {
    if (!peer_) return;
    ComClose(true);
    AttachComBackend(1, nullptr);
    peer_ = nullptr;
  }
  bool connected() const { return peer_ != nullptr; }
  ComPeerBackend& peer() { return *peer_; }

  // Everything sent to the caller since the last call, once the send queue is empty.
  std::string Received() {
    if (!peer_) return "";
    ComDrainOutput();
    std::string got = peer_->TakeTransmitted();
    while (peer_->WaitTransmitted(1, 30)) got += peer_->TakeTransmitted();
    return got;
  }
  // The caller types the bytes; returns when the driver has queued all of them.
  void Type(const std::string& bytes) {
    peer_->Send(bytes);
    WaitFor([&] { return peer_->PendingReceive() == 0 && ComCharReady(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last byte's interrupt
  }
  void DropCarrier() {
    peer_->SetLines(kComLineCts | kComLineDsr);
    WaitFor([] { return !ComCarrier(); });
  }

 private:
  template <typename Done>
  static void WaitFor(Done done) {
    for (int i = 0; i < 200 && !done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ComPeerBackend* peer_ = nullptr;
};

// The characters of a screen row from a column on.
inline std::string ScreenText(int row, int col = 1, int len = kScreenCols) {
  std::string s;
  for (int c = col; c < col + len && c <= kScreenCols; ++c) s += char(ReadCell(row, c).ch);
  return s;
}

// The caller every test starts with, in record 1 of ZUN.USR.
inline UserRecord TestCaller() {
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
  u.CurrentBase = "A";
  u.Uploads = 3;
  u.Downloads = 7;
  u.HelpLev = 3;
  u.TimeLeft = 60;
  u.LstDLchk = "00-00-00";
  u.Option1 = "1";
  u.Option2 = "|";
  return u;
}

class TermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    SetNodeCommandLine(ParseCommandLine(NodeParameters()));
    NodeConfig = NodeConfigRecord{};
    NodeConfig.TextDirectory = "TEXT";
    NodeConfig.TextColour = 7;
    NodeConfig.TextBackground = 0;
    NodeConfig.StatusColour = 15;
    NodeConfig.StatusBackground = 1;
    NodeState = NodeStateRecord{};
    OpenActivityLog("AUDIT" + NodeSuffix + ".TXT");
    ResetScreen();
    FlushKeys();
    SkipLines = 0;
    SetCaller(TestCaller(), 1);
    LocalSession = true;
    WritePrompts({"Press a key", "More (Y/n/s/?)", "Y=yes N=nonstop S=stop"});
    LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  }
  void TearDown() override {
    reporting_line = nullptr;
    reporting = false;
    line.Disconnect();
    LocalSession = false;
    CloseLog();
  }
  // The node's command line; a test class may start the node with others.
  virtual std::vector<std::string> NodeParameters() const { return {"2"}; }

  // Light grey on black, no windows, the CRT channel open in the session window.
  static void ResetScreen() {
    VideoReset(kLightGreyOnBlack);
    SetCursorShape(CursorShape::kUnderline);
    CrtReset();
    WindowKitReset();
    DosConsoleReset();
    CrtWindow(1, 1, 23, 80);
  }
  // The caller in CurrentUser and, as record number, in ZUN.USR.
  void SetCaller(const UserRecord& user, int16_t number) {
    CurrentUser = user;
    UserNumber = number;
    uint8_t bytes[kUserRecordSize] = {};
    PackUser(user, bytes);
    std::string file(size_t(number > 0 ? number - 1 : 0) * kUserRecordSize, '\0');
    file.append(reinterpret_cast<const char*>(bytes), kUserRecordSize);
    board.Write("ZUN.USR", file);
  }
  void WritePrompts(const std::vector<std::string>& prompts) {
    std::string text;
    for (const std::string& p : prompts) text += p + "\r\n";
    board.Write("ZUN" + NodeSuffix + ".TXT", text);
  }
  // A remote session with the caller on the line.
  void ConnectCaller() {
    line.Connect();
    LocalSession = false;
  }
  // For a death-test child: the caller's bytes and the screen rows go to stderr at exit.
  void ReportAtExit() {
    reporting_line = &line;
    reporting = true;
    AtProgramExit([] {
      if (!reporting) return;  // registered by an earlier test of this process
      if (reporting_line) std::fprintf(stderr, "caller: [%s]\n", reporting_line->Received().c_str());
      for (int row = 1; row <= kScreenRows; ++row)
        std::fprintf(stderr, "screen %02d: %s\n", row, ScreenText(row).c_str());
    });
  }

  TermBoard board;
  CallerLine line;
  static inline CallerLine* reporting_line = nullptr;
  static inline bool reporting = false;
};

}  // namespace zun
