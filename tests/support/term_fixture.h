// A session's terminal as the tests of the terminal, the messages, the users and the
// nodes use it: a board directory that is drive C: (and holds drive D:), a clean
// console laid out as during a session, node 2 with a known caller, and a remote
// caller's line through the in-process peer backend on COM1.
//
// Forced endings end the process, so they run in a child (EXPECT_EXIT, death test style
// "threadsafe": the test binary is started again for the one test). board.ShareWithChild
// makes the child work in this test's directory, so the parent can check the files the
// ending left; ReportAtExit puts the caller's bytes and the screen on stderr, where
// EXPECT_EXIT's pattern can look for the texts.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "node/node.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "serial/serial.h"
#include "shared/user_record.h"
#include "support/caller_line.h"
#include "support/sample_users.h"
#include "support/screen.h"
#include "support/test_board.h"
#include "support/test_node.h"
#include "support/text_checks.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

// A board with drive D:\ in its folder "D", for a test that needs no more than files.
class TermBoard : public TestBoard {
 public:
  TermBoard() : TestBoard("zun_term") { MapDrive('D', "D"); }
};

// The caller every test starts with, in record 1 of ZUN.USR: help level 3, an hour
// left, in base A, with some transfers.
inline UserRecord TestCaller() {
  UserRecord u = SampleCaller();
  u.CurrentBase = "A";
  u.Uploads = 3;
  u.Downloads = 7;
  u.HelpLev = 3;
  u.TimeLeft = 60;
  return u;
}

class TermTest : public NodeTest {
 protected:
  TermTest() : NodeTest("zun_term") { board.MapDrive('D', "D"); }

  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    StartNode(NodeParameters());
    NodeConfig.TextColour = 7;
    NodeConfig.TextBackground = 0;
    NodeConfig.StatusColour = 15;
    NodeConfig.StatusBackground = 1;
    SetCaller(TestCaller(), 1);
    LocalSession = true;
    UsePrompts({"Press a key", "More (Y/n/s/?)", "Y=yes N=nonstop S=stop"});
  }
  void TearDown() override {
    reporting_line = nullptr;
    reporting = false;
    line.Disconnect();
    StopNode();
  }
  // The node's command line; a test class may start the node with others.
  virtual std::vector<std::string> NodeParameters() const { return {"2"}; }

  // The prompt file with these prompts, not loaded.
  void WritePrompts(const std::vector<std::string>& prompts) {
    board.Write("ZUN" + NodeSuffix + ".TXT", CrLfLines(prompts));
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

  CallerLine line;
  static inline CallerLine* reporting_line = nullptr;
  static inline bool reporting = false;
};

// A remote caller at the node's line input with every prompt worded "P<k>?", so a
// test sees which prompt the node sent.
class RemoteCallerTest : public TermTest {
 protected:
  void SetUp() override {
    TermTest::SetUp();
    UsePrompts(NumberedPrompts("P", "?"));
    EchoInput = true;
    AtMenuPrompt = false;
    ConnectCaller();
  }
};

}  // namespace zun
