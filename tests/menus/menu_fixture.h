// Shared fixture of the menu tests: a temporary board that is the current directory and
// drives C: and D:, node 1 with a prompt file whose prompt k reads "<k>", a known caller, and for
// the command loop a remote caller on COM1 through the in-process peer backend. The
// caller's side is a thread that answers what the node sends (a conversation of
// steps) and behaves like a modem when DTR drops.
//
// Forced endings end the process, so they run in a child (EXPECT_EXIT); the screen rows
// go to stderr at the child's exit for the pattern to look at.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "menus/menus.h"
#include "messages/messages.h"
#include "node/node.h"
#include "pc/com_backend_peer.h"
#include "pc/com_ports.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "shared/user_record.h"
#include "support/caller_line.h"
#include "support/sample_users.h"
#include "support/screen.h"
#include "support/test_node.h"
#include "support/text_checks.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// Ten emulated seconds per real second: the log-off's fixed waits (3 s before each
// "+++") pass quickly. Set before anything reads the clock.
inline const bool kMenuTestClock = UseTestClock("1990-01-02T12:00:00", "10");

// A command line in its columns: key 1-9, code 10-12, level 14-18, text 21-49, argument 50-.
inline std::string CommandLineOf(const std::string& key, int code, int level, const std::string& text = "",
                                 const std::string& argument = "") {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%-9s%3d %5d  %-29s%s", key.c_str(), code, level, text.c_str(),
                argument.c_str());
  return TrimRight(buffer);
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
    OpenTestDriver(1, std::move(modem), 2400);
  }
  void Disconnect() {
    Stop();
    if (!peer_) return;
    CloseTestDriver(1);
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
  // The caller hangs up: the modem's carrier goes.
  void DropCarrier() {
    if (modem_) modem_->SetLines(kComLineCts | kComLineDsr);
  }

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

class MenuTest : public NodeTest {
 protected:
  MenuTest() : NodeTest("zun_menus") { board.MapDrive('D'); }

  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ASSERT_TRUE(board.ready());
    StartNode(NodeParameters());
    NodeConfig.ComPort = 1;
    NodeConfig.ModemSpeed = 2400;
    SetConnectSpeed(2400);
    Write("TEXT/.keep", "");
    UsePrompts(NumberedPrompts("<", ">"));
    Write("M0.USR", "General\r\n");
    SetCaller(SampleCaller());
    LocalSession = true;
    static bool reporting = [] {
      AtProgramExit([] {
        for (int row = 1; row <= kScreenRows; ++row)
          std::fprintf(stderr, "screen %02d: %s\n", row, ScreenText(row).c_str());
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
    StopNode();
  }
  virtual std::vector<std::string> NodeParameters() const { return {"1"}; }

  // Menu lines joined with CR LF.
  void WriteMenu(const std::string& name, const std::vector<std::string>& lines) const {
    Write(name, CrLfLines(lines));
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
};

}  // namespace zun
