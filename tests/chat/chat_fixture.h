// Shared fixture of the chat tests: a temporary board that is the current directory and
// drive C:, node 1 with a prompt file whose prompt k reads "<k>", paging hours around
// the emulated clock's noon, a known caller, the console laid out as in a session, and
// for remote sessions a caller's line through the in-process peer backend on COM1.
// Keys are stuffed into the keyboard before a routine runs; the chat loop then takes
// one waiting caller byte and one waiting key per pass, so both sides' order is fixed.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "chat/chat.h"
#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/com_backend_peer.h"
#include "pc/com_ports.h"
#include "pc/crt.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "pc/window.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// Noon, ten emulated seconds per real second: the page's pauses pass quickly and a
// test ends long before the paging hours do. Set before anything reads the clock.
inline const bool kChatTestClock = [] {
  setenv("ZUN_CLOCK", "1990-01-02T12:00:00", 1);
  setenv("ZUN_CLOCK_RATE", "10", 1);
  return true;
}();

constexpr uint8_t kScanAltR = 0x13, kScanAltT = 0x14;
constexpr uint8_t kScanF5 = 0x3F, kScanF10 = 0x44;
constexpr uint8_t kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanDown = 0x50;

inline void PressKeys(const std::string& text) {
  for (char c : text) StuffKey(PcKey{uint8_t(c), 0});
}
inline void PressExtended(uint8_t scan) { StuffKey(PcKey{0, scan}); }
inline void PressEsc() { StuffKey(PcKey{27, 1}); }

inline std::string ScreenRow(int row) {
  std::string s;
  for (int c = 1; c <= kScreenCols; ++c) s += char(ReadCell(row, c).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
inline std::string Screen() {
  std::string s;
  for (int row = 1; row <= kScreenRows; ++row) s += ScreenRow(row) + "\n";
  return s;
}

// The caller's end of COM1.
class ChatCallerLine {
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
  // Everything sent to the caller since the last call.
  std::string Received() {
    ComDrainOutput();
    std::string got = peer_->TakeTransmitted();
    while (peer_->WaitTransmitted(1, 30)) got += peer_->TakeTransmitted();
    return got;
  }
  // The caller types the bytes; returns once the driver has queued them all.
  void Type(const std::string& bytes) {
    peer_->Send(bytes);
    for (int i = 0; i < 200 && !(peer_->PendingReceive() == 0 && ComCharReady()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last byte's interrupt
  }

 private:
  ComPeerBackend* peer_ = nullptr;
};

class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zun_chat_XXXXXX";
    dir_ = mkdtemp(tmpl);
    if (!getcwd(old_dir_, sizeof old_dir_)) old_dir_[0] = 0;
    if (chdir(dir_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir_;
    setenv("ZUN_DRIVE_C", dir_.c_str(), 1);
    setenv("ZUN_SPEAKER", (dir_ + "/speaker.log").c_str(), 1);
    setenv("ZUN_LPT1", PrinterFile().c_str(), 1);

    SetNodeCommandLine(ParseCommandLine({"1"}));
    NodeConfig = NodeConfigRecord{};
    NodeConfig.TextDirectory = "TEXT";
    NodeConfig.TextColour = 7;
    NodeConfig.StatusColour = 15;
    NodeConfig.StatusBackground = 1;
    NodeConfig.ChatStart = NodeConfig.AlarmStart = "08:00";
    NodeConfig.ChatEnd = NodeConfig.AlarmEnd = "22:00";
    NodeConfig.PageRepeats = 3;
    NodeConfig.PageSound = {1000, 1200, 100, 1, 2, 5};  // sweeps of 1000, 1100, 1200, 1300 Hz
    NodeConfig.PagePause = 10;
    NodeState = NodeStateRecord{};
    NodeState.AvailableToggle = true;
    OpenActivityLog("AUDIT1.TXT");

    VideoReset(kLightGreyOnBlack);
    CrtReset();
    WindowKitReset();
    DosConsoleReset();
    CrtWindow(1, 1, 23, 80);
    FlushKeys();

    UserRecord caller;
    caller.Name = "JOHN DOE";
    caller.From = "SPRINGFIELD, IL";
    caller.Computer = "IBM PC";
    caller.SecLevel = 20;
    caller.TimeLeft = 60;
    CurrentUser = caller;
    UserNumber = 0;
    LocalSession = true;
    EchoInput = true;
    AtMenuPrompt = false;
    WordWrap = false;
    WrapCarry.clear();

    std::string prompts;
    for (int k = 1; k <= kPromptCount; ++k) prompts += "<" + std::to_string(k) + ">\r\n";
    Write("ZUN1.TXT", prompts);
    LoadPrompts("ZUN1.TXT");
  }
  void TearDown() override {
    line.Disconnect();
    LocalSession = false;
    FlushKeys();
    CloseLog();
    unsetenv("ZUN_DRIVE_C");
    unsetenv("ZUN_SPEAKER");
    if (old_dir_[0] && chdir(old_dir_) != 0) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }

  void ConnectCaller() {
    line.Connect();
    LocalSession = false;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return ReadPath(dir_ + "/" + name); }
  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  bool Exists(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
  std::string Log() {
    FlushLog();
    return Read("AUDIT1.TXT");
  }
  // LPT1 is attached once per process, so every test prints into the same file.
  static std::string PrinterFile() {
    static char path[] = "/tmp/zun_chat_lpt_XXXXXX";
    static const bool made = [] {
      int fd = mkstemp(path);
      if (fd >= 0) close(fd);
      std::atexit([] { unlink(path); });
      return true;
    }();
    (void)made;
    return path;
  }
  static std::string PrinterOutput() { return ReadPath(PrinterFile()); }

  ChatCallerLine line;

 private:
  std::string dir_;
  char old_dir_[4096];
};

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace zun
