// Shared fixture of the file-area tests: the menu tests' board (prompt k reads "<k>",
// a known caller at level 20 with 45 minutes, COM1 through the in-process peer) with a
// text directory, an upload directory and a protocol list whose one protocol, Z, runs
// the test's own TSS.BAT and TSR.BAT.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/menu_fixture.h"
#include "files/files.h"
#include "menus/menus.h"

namespace zun {

// A minute of the emulated clock passes in a real second, so a protocol program can
// take minutes of the caller's time within a test. Set after the menu tests' clock and
// before anything reads it.
inline const bool kFilesTestClock = [] {
  setenv("ZUN_CLOCK_RATE", "60", 1);
  return true;
}();

using Steps = std::vector<CallerConversation::Step>;

class FilesTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    NodeConfig.UploadDirectory = "UPLOAD";
    NodeConfig.SysopLevel = 99;
    NodeConfig.MinTransferSpeed = 300;
    Write("UPLOAD/.keep", "");
    Write("TEXT/PROTO.LST", "Pick one\r\n@Z Zmodem                    TS\r\n");
    Write("TEXT/FILE.MEN", "THE MENU OF LISTS\r\n");
    Write("TEXT/BFX.TXT", "TOO SLOW TO TRANSFER\r\n");
    CommandLine.clear();
    CommandArgument.clear();
    UploadMarker.clear();
  }

  // The command runs in a remote session while the caller plays the steps; all of
  // them must have been played. Gives what the caller received.
  std::string Remote(void (*command)(), const Steps& steps) {
    line.Disconnect();
    line.Connect();
    LocalSession = false;
    line.Start(steps);
    command();
    line.Stop();
    EXPECT_EQ(line.StepsDone(), steps.size()) << line.Transcript();
    return line.Transcript();
  }

  // The commands as the command loop runs them, on its working copies of the command.
  static void Download() { DownloadFile(CommandArgument, CommandLine); }
  static void Upload() { UploadFile(CommandArgument, CommandLine); }
  static void ShowLists() { ShowFileLists(CommandLine); }

  // Keys typed at the console before a local command reads them.
  static void TypeLocally(const std::string& keys) {
    for (char c : keys) StuffKey(PcKey{uint8_t(c), 0});
  }
};

}  // namespace zun
