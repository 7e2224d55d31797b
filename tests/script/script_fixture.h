// Shared fixture of the script tests: a temporary board that is the current directory
// and drive C:, node 1 with a prompt file whose prompt k reads "<k>", a known caller in
// record 1 of ZUN.USR, and a remote caller on COM1 through the in-process peer backend.
// What the caller types is put on the line before the script runs; what the node sent
// is taken afterwards.
//
// Endings of the node run in a death-test child (style "threadsafe": the test starts
// again in a new process). ShareWithChild makes the child use this test's board, so
// the parent can check the files it left; ReportAtExit puts the caller's bytes and the
// state of DTR on stderr for the pattern.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "menus/menus.h"
#include "messages/message_base.h"
#include "node/node.h"
#include "pc/com_backend_peer.h"
#include "pc/exit.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "script/script.h"
#include "serial/serial.h"
#include "shared/scramble.h"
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

// A fixed day for the dates scripts write. Set before anything reads the clock.
inline const bool kScriptTestClock = UseTestClock("1990-01-02T12:00:00", "10");
constexpr const char* kScriptToday = "01-02-90";

// The caller with a password of its own, in base AN, with transfers, a reserved word
// and options for the scripts to read and change.
inline UserRecord ScriptCaller() {
  UserRecord u = SampleCaller();
  u.Password = Scramble("OLD", PasswordKey);
  u.Lockout = 0;
  u.CurrentBase = "AN";
  u.Uploads = 3;
  u.Downloads = 4;
  u.UploadKB = 10;
  u.DownloadKB = 20;
  u.ReservedWord = 7;
  u.Option1 = "5";
  u.Option2 = "C";
  return u;
}

class ScriptTest : public NodeTest {
 protected:
  ScriptTest() : NodeTest("zun_script") { board.MapDrive('D'); }

  void SetUp() override {
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ASSERT_TRUE(board.ready());
    StartNode({"1"});
    NodeConfig.ComPort = 1;
    NodeConfig.ModemSpeed = 2400;
    SetConnectSpeed(2400);
    Write("TEXT/.keep", "");
    UsePrompts(NumberedPrompts("<", ">"));
    SetCaller(ScriptCaller());
    ConnectCaller();
  }
  void TearDown() override {
    reporting_peer = nullptr;
    line.Disconnect();
    StopNode();
  }

  // ---- The caller's line -------------------------------------------------------------
  void ConnectCaller() {
    line.Connect();
    LocalSession = false;
  }
  void Disconnect() { line.Disconnect(); }
  // The caller types ahead: the bytes wait in the driver's receive queue.
  void Type(const std::string& bytes) { line.Type(bytes); }
  // Everything sent to the caller since the last call.
  std::string Received() { return line.Received(); }

  // Writes the command file and runs it; gives what the caller was sent.
  std::string RunScript(const std::string& text, const std::string& name = "TEST.CMD") {
    Write(name, text);
    Received();
    RunCommandFile(name);
    return Received();
  }

  // ---- Endings -----------------------------------------------------------------------
  void ShareWithChild() const { board.ShareWithChild(); }
  // In a death-test child: the caller's bytes and DTR at the exit go to stderr.
  void ReportAtExit() {
    reporting_peer = line.connected() ? &line.peer() : nullptr;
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

  CallerLine line;
  static inline ComPeerBackend* reporting_peer = nullptr;
};

}  // namespace zun
