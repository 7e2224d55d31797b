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

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "chat/chat.h"
#include "node/node.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "support/caller_line.h"
#include "support/screen.h"
#include "support/test_node.h"
#include "support/text_checks.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// Noon, ten emulated seconds per real second: the page's pauses pass quickly and a
// test ends long before the paging hours do. Set before anything reads the clock.
inline const bool kChatTestClock = UseTestClock("1990-01-02T12:00:00", "10");

constexpr uint8_t kScanAltR = 0x13, kScanAltT = 0x14;
constexpr uint8_t kScanF5 = 0x3F, kScanF10 = 0x44;
constexpr uint8_t kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanDown = 0x50;

inline void PressKeys(const std::string& text) {
  for (char c : text) StuffKey(PcKey{uint8_t(c), 0});
}
inline void PressExtended(uint8_t scan) { StuffKey(PcKey{0, scan}); }
inline void PressEsc() { StuffKey(PcKey{27, 1}); }

// A screen row without its trailing blanks, and the whole screen so.
inline std::string ScreenRow(int row) { return TrimRight(ScreenText(row)); }
inline std::string Screen() {
  std::string s;
  for (int row = 1; row <= kScreenRows; ++row) s += ScreenRow(row) + "\n";
  return s;
}

class ChatTest : public NodeTest {
 protected:
  ChatTest() : NodeTest("zun_chat") {}

  void SetUp() override {
    setenv("ZUN_SPEAKER", (board.path() + "/speaker.log").c_str(), 1);
    setenv("ZUN_LPT1", PrinterFile().c_str(), 1);

    StartNode({"1"});
    NodeConfig.TextColour = 7;
    NodeConfig.StatusColour = 15;
    NodeConfig.StatusBackground = 1;
    NodeConfig.ChatStart = NodeConfig.AlarmStart = "08:00";
    NodeConfig.ChatEnd = NodeConfig.AlarmEnd = "22:00";
    NodeConfig.PageRepeats = 3;
    NodeConfig.PageSound = {1000, 1200, 100, 1, 2, 5};  // sweeps of 1000, 1100, 1200, 1300 Hz
    NodeConfig.PagePause = 10;
    NodeState.AvailableToggle = true;

    // A caller known only in memory: nobody's record in ZUN.USR.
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

    UsePrompts(NumberedPrompts("<", ">"));
  }
  void TearDown() override {
    line.Disconnect();
    FlushKeys();
    StopNode();
    unsetenv("ZUN_SPEAKER");
  }

  void ConnectCaller() {
    line.Connect();
    LocalSession = false;
  }
  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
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

  CallerLine line;
};

}  // namespace zun
