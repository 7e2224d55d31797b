// Shared fixture of the menu tests: a temporary board that is the current directory and
// drive C:, node 1 with a prompt file whose prompt k reads "<k>", a known caller, and for
// the command loop a remote caller on COM1 through the in-process peer backend. The
// caller's side is a thread that answers what the node sends (a conversation of
// steps) and behaves like a modem when DTR drops.
//
// Forced endings end the process, so they run in a child (EXPECT_EXIT); the screen rows
// go to stderr at the child's exit for the pattern to look at.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "menus/menus.h"
#include "messages/messages.h"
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
#include "shared/text.h"
#include "shared/user_record.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// Ten emulated seconds per real second: the log-off's fixed waits (3 s before each
// "+++") pass quickly. Set before anything reads the clock.
inline const bool kMenuTestClock = [] {
  setenv("ZUN_CLOCK", "1990-01-02T12:00:00", 1);
  setenv("ZUN_CLOCK_RATE", "10", 1);
  return true;
}();

inline std::string PromptFile() {
  std::string text;
  for (int k = 1; k <= kPromptCount; ++k) text += "<" + std::to_string(k) + ">\r\n";
  return text;
}

// A command line in its columns: key 1-9, code 10-12, level 14-18, text 21-49, argument 50-.
inline std::string CommandLineOf(const std::string& key, int code, int level, const std::string& text = "",
                                 const std::string& argument = "") {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%-9s%3d %5d  %-29s%s", key.c_str(), code, level, text.c_str(),
                argument.c_str());
  return TrimRight(buffer);
}

// The characters of a screen row.
inline std::string ScreenRow(int row) {
  std::string s;
  for (int c = 1; c <= kScreenCols; ++c) s += char(ReadCell(row, c).ch);
  return s;
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The far end of COM1: the in-process peer, with a modem's answer to DTR. When DTR
// drops the carrier goes at once (in the same MCR write, as a modem hangs up), unless
// the modem is set to ignore DTR.
class ModemPeer final : public ComBackend {
 public:
  ComPeerBackend peer;
  std::atomic<bool> ignore_dtr{false};

  // Takes the device lock, as the peer's own SetLines does.
  void SetLines(uint8_t lines) {
    std::lock_guard<std::mutex> device(ComDeviceMutex());
    lines_ = lines;
    if (sink_) sink_->LinesChanged(lines);
  }
  bool carrier() {
    std::lock_guard<std::mutex> device(ComDeviceMutex());
    return lines_ & kComLineDcd;
  }

  void Attach(ComBackendSink* sink) override {
    sink_ = sink;
    peer.Attach(sink);
  }
  bool Read(uint8_t* byte) override { return peer.Read(byte); }
  bool Write(uint8_t byte) override { return peer.Write(byte); }
  uint8_t Status() override { return lines_; }
  void Control(uint8_t outputs) override {
    peer.Control(outputs);
    if (!(outputs & kComOutDtr) && !ignore_dtr && (lines_ & kComLineDcd)) {
      lines_ = kComLineCts | kComLineDsr;
      if (sink_) sink_->LinesChanged(lines_);
    }
  }
  void Configure(const ComLineSettings& settings) override { peer.Configure(settings); }

 private:
  ComBackendSink* sink_ = nullptr;
  uint8_t lines_ = kComLineCts | kComLineDsr | kComLineDcd;
};

// The caller's end of the line. Steps are played in order: when the node has sent the
// text `after` (past the previous step's match), the bytes `send` are typed. When DTR
// drops the carrier goes, unless the modem ignores DTR: then "+++" is answered "OK" and
// ATH0 drops the carrier.
class CallerConversation {
 public:
  struct Step {
    std::string after;
    std::string send;
  };

  void Connect() {
    auto modem = std::make_unique<ModemPeer>();
    modem_ = modem.get();
    peer_ = &modem_->peer;
    modem_->ignore_dtr = ignore_dtr;
    AttachComBackend(1, std::move(modem));
    static bool initialised = [] {
      ComConfigure(false, 0, false, false, false);
      ComInit(0, 0, 0, 0, 0);
      return true;
    }();
    (void)initialised;
    ComOpen(1, 2400, 'N', 8, 1);
  }
  void Disconnect() {
    Stop();
    if (!peer_) return;
    ComClose(true);
    AttachComBackend(1, nullptr);
    peer_ = nullptr;
    modem_ = nullptr;
  }
  bool ignore_dtr = false;

  void Start(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_step_ = 0;
    transcript_.clear();
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  std::string Transcript() {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
  }
  size_t StepsDone() const { return next_step_.load(); }
  ComPeerBackend& peer() { return *peer_; }

 private:
  void Run() {
    auto start = std::chrono::steady_clock::now();
    size_t matched = 0;       // transcript position past the last step's match
    size_t modem_seen = 0;    // transcript position the modem has looked at
    while (running_) {
      std::string got = peer_->TakeTransmitted();
      std::string text;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        transcript_ += got;
        text = transcript_;
      }
      if (next_step_ < steps_.size()) {
        size_t at = text.find(steps_[next_step_].after, matched);
        if (at != std::string::npos) {
          matched = at + steps_[next_step_].after.size();
          peer_->Send(steps_[next_step_].send);
          ++next_step_;
        }
      }
      if (ignore_dtr && modem_->carrier()) {
        size_t escape = text.find("+++", modem_seen);
        size_t hang_up = text.find("ATH0", modem_seen);
        if (escape != std::string::npos) {
          peer_->Send("\r\nOK\r\n");
          modem_seen = escape + 3;
        } else if (hang_up != std::string::npos) {
          modem_->SetLines(kComLineCts | kComLineDsr);
        }
      }
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
        std::fprintf(stderr, "the caller's conversation hung at step %zu; the node sent:\n%s\n", next_step_.load(),
                     text.c_str());
        std::abort();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_ += peer_->TakeTransmitted();
  }

  ModemPeer* modem_ = nullptr;
  ComPeerBackend* peer_ = nullptr;
  std::vector<Step> steps_;
  std::atomic<size_t> next_step_{0};
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::string transcript_;
};

inline UserRecord MenuCaller() {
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

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    char tmpl[] = "/tmp/zun_menus_XXXXXX";
    dir_ = mkdtemp(tmpl);
    if (!getcwd(old_dir_, sizeof old_dir_)) old_dir_[0] = 0;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("ZUN_DRIVE_C", dir_.c_str(), 1);
    setenv("ZUN_DRIVE_D", dir_.c_str(), 1);
    SetNodeCommandLine(ParseCommandLine(NodeParameters()));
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
    Write("ZUN1.TXT", PromptFile());
    Write("M0.USR", "General\r\n");
    LoadPrompts("ZUN1.TXT");
    SetCaller(MenuCaller());
    LocalSession = true;
    static bool reporting = [] {
      AtProgramExit([] {
        for (int row = 1; row <= kScreenRows; ++row)
          std::fprintf(stderr, "screen %02d: %s\n", row, ScreenRow(row).c_str());
        // The loop is to return after the log-off; a node that ended inside it must not
        // pass for a test that ran through.
        if (in_loop) {
          std::fprintf(stderr, "the node ended inside the command loop\n");
          _exit(3);
        }
      });
      return true;
    }();
    (void)reporting;
  }
  void TearDown() override {
    line.Disconnect();
    LocalSession = false;
    CloseLog();
    unsetenv("ZUN_DRIVE_C");
    unsetenv("ZUN_DRIVE_D");
    if (old_dir_[0] && chdir(old_dir_) != 0) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }
  virtual std::vector<std::string> NodeParameters() const { return {"1"}; }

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
  // Menu lines joined with CR LF.
  void WriteMenu(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    Write(name, text);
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

  // A remote session on the menu: the caller plays the steps while the loop runs, and
  // the loop must end (the steps end with a log-off).
  std::string RunLoop(const std::vector<CallerConversation::Step>& steps) {
    line.Disconnect();
    line.Connect();
    LocalSession = false;
    line.Start(steps);
    in_loop = true;
    CommandLoop();
    in_loop = false;
    line.Stop();
    EXPECT_EQ(line.StepsDone(), steps.size());
    return line.Transcript();
  }

  static inline std::atomic<bool> in_loop{false};
  CallerConversation line;
  std::string dir_;
  char old_dir_[4096];
};

}  // namespace zun
