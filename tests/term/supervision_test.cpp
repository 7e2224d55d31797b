// The minute check on an emulated clock (the time limit, events that force callers off,
// inactivity), the carrier check and the hang-up.
//
// The clock is set for each case through ZUN_CLOCK / ZUN_CLOCK_RATE in a death-test
// child, which starts afresh and reads them at its first use of the clock. The child
// reports what each minute showed on stderr, where the pattern looks for it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "pc/console_bell.h"
#include "pc/idle.h"
#include "serial/serial.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

int bells_rung = 0;

class SupervisionTest : public TermTest {
 protected:
  void TearDown() override {
    unsetenv("ZUN_CLOCK");
    unsetenv("ZUN_CLOCK_RATE");
    TermTest::TearDown();
  }
  // Read by the child when it starts: the clock begins at `start` and runs `rate`
  // times as fast as real time.
  void StartClockAt(const std::string& start, const std::string& rate) {
    setenv("ZUN_CLOCK", start.c_str(), 1);
    setenv("ZUN_CLOCK_RATE", rate.c_str(), 1);
  }
  // As InputLine does while nobody types: the minute check runs on every pass. After
  // each of `minutes` minute changes, what the caller got and the bells rung locally
  // since the last report go to stderr. The first check of the run is minute 0.
  void WatchMinutes(int minutes) {
    SetBellHandler([] { ++bells_rung; });
    for (int minute = 0; minute <= minutes; ++minute) {
      if (minute > 0) {
        std::string now = TimeStr().substr(3, 2);
        while (TimeStr().substr(3, 2) == now) IdleWait(MsToNextSecond());
      }
      CheckTimeLeft();
      CheckTimeLeft();  // a second check in the same minute changes nothing
      Report(minute);
    }
  }
  void Report(int minute) {
    std::fprintf(stderr, "minute %d: [%s] bells %d\n", minute, line.Received().c_str(),
                 bells_rung);
    bells_rung = 0;
  }
  bool LogHas(const std::string& pattern) const {
    return std::regex_search(board.Read("AUDIT2.TXT"), std::regex(pattern));
  }
};

TEST_F(SupervisionTest, LastThreeMinutesAreWarnedThenTimeExpires) {
  board.ShareWithChild();
  StartClockAt("1989-07-05T10:00:00", "600");
  CurrentUser.TimeLeft = 4;
  ConnectCaller();
  ReportAtExit();
  EXPECT_EXIT(
      {
        WatchMinutes(5);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0),
      "minute 0: \\[\r\nYou have 3 minutes left today. Please plan accordingly.\r\n\\] bells 0\n"
      "minute 1: \\[\r\nYou have 2 minutes left today. Please plan accordingly.\r\n\\] bells 0\n"
      "minute 2: \\[\r\nYou have 1 minutes left today. Please plan accordingly.\r\n\\] bells 0\n"
      "caller: \\[\r\n\r\nYour time has expired for today. Call back tommarrow.\r\n\\]");
  EXPECT_TRUE(LogHas("Time Expired at 10:03:\\d\\d on 07-05-89\r\n"));
  EXPECT_TRUE(board.Exists("ZUN2.REC"));
  UserRecord saved = SavedCaller();
  EXPECT_EQ(saved.TimeLeft, 0);
  EXPECT_EQ(saved.LastCall, "07-05-89");
}

TEST_F(SupervisionTest, ForcedOffEventActsAtTheFirstCheckInItsMinute) {
  board.ShareWithChild();
  StartClockAt("1989-07-05T14:29:57", "10");
  NodeConfig.EventTime[3] = "14:30:00";
  NodeConfig.OffHookCommand = "ATH1";
  NodeConfig.ComPort = 1;
  ConnectCaller();
  ReportAtExit();

  // With EventForceOff clear the event leaves the caller alone.
  EXPECT_EXIT(
      {
        WatchMinutes(1);
        std::fprintf(stderr, "still on at %s\n", TimeStr().c_str());
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "minute 1: \\[\\] bells 0\nstill on at 14:30:");

  NodeConfig.EventForceOff[3] = 1;
  EXPECT_EXIT(
      {
        AtProgramExit([] { std::fprintf(stderr, "ended at %s\n", TimeStr().c_str()); });
        WatchMinutes(1);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0),
      "minute 0: \\[\\] bells 0\nended at 14:30:0[0-9]\n"
      // The hang-up, then the off-hook command twice, with the port opened again for it.
      "caller: \\[\r\n\r\nSYSTEM: Please call back later.  A system event is running.\r\n"
      "\r\n\rATH1\r\rATH1\r\\]");
  EXPECT_TRUE(LogHas("User logged off due to pending event.\r\n"));
  EXPECT_EQ(SavedCaller().LastCall, "07-05-89");
  EXPECT_TRUE(board.Exists("ZUN2.REC"));
}

TEST_F(SupervisionTest, IdleMinutesRingAtThreeAndFourAndLogOffAtFive) {
  struct Case {
    const char* name;
    bool remote;
    std::string third, fourth;
  } cases[] = {
      {"remote", true, "\\[\a\a\\] bells 0", "\\[\a\a\a\a\\] bells 0"},
      {"local", false, "\\[\\] bells 2", "\\[\\] bells 2"},
  };
  board.ShareWithChild();
  StartClockAt("1989-07-05T10:00:00", "600");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board.Write("AUDIT2.TXT", "");
    if (c.remote) ConnectCaller();
    ReportAtExit();
    std::string logged_off = "\r\n\r\nUser Logged off due to inactivity\r\n";
    EXPECT_EXIT(
        {
          WatchMinutes(6);
          std::_Exit(9);
        },
        ::testing::ExitedWithCode(0),
        "minute 1: \\[\\] bells 0\nminute 2: \\[\\] bells 0\nminute 3: " + c.third +
            "\nminute 4: " + c.fourth + "\ncaller: \\[" + (c.remote ? logged_off : "") +
            "\\]\n(.|\n)*User Logged off due to inactivity");
    EXPECT_TRUE(LogHas("User logged off due to inactivity at 10:05:\\d\\d on 07-05-89\r\n"));
    EXPECT_TRUE(board.Exists("ZUN2.REC"));
    EXPECT_EQ(SavedCaller().LastCall, "07-05-89");
    line.Disconnect();
    LocalSession = true;
  }
}

// Every caller passes a pause right after login: waiting there or at a More prompt is
// idle time like any other, with the same bells and the same log-off.
TEST_F(SupervisionTest, IdleCallerAtAPauseOrAMorePromptIsLoggedOff) {
  struct Case {
    const char* name;
    void (*wait)();
  } cases[] = {
      {"pause", [] { PauseForKey(); }},
      {"More prompt of a text file", [] { ShowTextFile("LONG"); }},
  };
  std::string lines;
  for (int k = 1; k <= 40; ++k) lines += "line " + std::to_string(k) + "\r\n";
  board.Write("TEXT/LONG", lines);
  board.ShareWithChild();
  StartClockAt("1989-07-05T10:00:00", "600");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board.Write("AUDIT2.TXT", "");
    ConnectCaller();
    ReportAtExit();
    EXPECT_EXIT(
        {
          alarm(10);  // a wait that never ends fails rather than hangs
          c.wait();
          std::_Exit(9);
        },
        ::testing::ExitedWithCode(0),
        "caller: \\[(.|\n)*\a\a(.|\n)*\a\a\a\a(.|\n)*\r\n\r\nUser Logged off due to inactivity\r\n\\]");
    EXPECT_TRUE(LogHas("User logged off due to inactivity at 10:0\\d:\\d\\d on 07-05-89\r\n"));
    EXPECT_EQ(SavedCaller().LastCall, "07-05-89");
    line.Disconnect();
  }
}

TEST_F(SupervisionTest, ActivityStartsTheIdleCountOver) {
  StartClockAt("1989-07-05T10:00:00", "600");
  ConnectCaller();
  EXPECT_EXIT(
      {
        WatchMinutes(2);  // two idle minutes
        SendText("x");    // output counts as activity
        WatchMinutes(4);  // the run's first check is behind us: minute 0 is a new minute
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7),
      "minute 2: \\[\\] bells 0\n"
      "minute 0: \\[x\\] bells 0\nminute 1: \\[\\] bells 0\nminute 2: \\[\\] bells 0\n"
      "minute 3: \\[\\] bells 0\nminute 4: \\[\a\a\\] bells 0\n");
}

// Output held by the caller (Ctrl-S, or a client that stops reading) keeps the minute
// check running: its warnings join the queue without taking the waiting byte's place,
// nothing is lost when the line takes bytes again, and a time that runs out during the
// hold still ends the call, its last words given up rather than waited for.
TEST_F(SupervisionTest, TimeLimitsRunWhileTheCallerHoldsOutput) {
  board.ShareWithChild();
  StartClockAt("1989-07-05T10:00:00", "600");  // a minute in 0.1 s
  std::string text;
  for (int k = 0; text.size() < 4000; ++k) text += "file " + std::to_string(k) + " of a long list\r\n";
  const std::string warning = "\r\nYou have 3 minutes left today. Please plan accordingly.\r\n";
  ConnectCaller();
  EXPECT_EXIT(
      {
        alarm(20);  // a hold that is never checked fails rather than hangs
        ComSetSendWaitCheck(CheckTimeLeft);
        CurrentUser.TimeLeft = 5;
        CheckTimeLeft();  // the run's first minute: 4 left
        line.peer().SetTransmitLimit(0);
        std::thread release([&] {
          while (CurrentUser.TimeLeft > 3) usleep(1000);
          line.peer().SetTransmitLimit(SIZE_MAX);
        });
        ComSendString(text);
        release.join();
        std::string got = line.Received();
        size_t at = got.find(warning);
        if (at != std::string::npos) got.erase(at, warning.size());
        std::fprintf(stderr, "warned %d, text whole %d\n", at != std::string::npos, got == text);
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "warned 1, text whole 1\n");

  ReportAtExit();
  EXPECT_EXIT(
      {
        alarm(20);
        ComSetSendWaitCheck(CheckTimeLeft);
        CurrentUser.TimeLeft = 3;
        line.peer().SetTransmitLimit(0);  // and never again
        ComSendString(text);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "caller: \\[");
  EXPECT_TRUE(LogHas("Time Expired at 10:0\\d:\\d\\d on 07-05-89\r\n"));
  EXPECT_EQ(SavedCaller().TimeLeft, 0);
}

TEST_F(SupervisionTest, LocalSessionIsNeverEndedByCheckCarrier) {
  ConnectCaller();
  line.DropCarrier();
  LocalSession = true;
  EXPECT_TRUE(CheckCarrier());
  StuffKey(PcKey{'k', 0});
  StuffKey(PcKey{'\r', 0});
  EXPECT_EQ(InputLine(""), "k");
}

TEST_F(SupervisionTest, LostCarrierEndsTheNodeWithoutTouchingTheLine) {
  board.ShareWithChild();
  board.Write("ZUN.DAT", "scratch");
  ConnectCaller();
  ReportAtExit();
  EXPECT_EXIT(
      {
        line.DropCarrier();
        InputLine("");
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "caller: \\[\\]\n(.|\n)*screen 03: \\* Carrier Dropped");
  EXPECT_TRUE(LogHas("Carrier Dropped\r\n"));
  EXPECT_FALSE(board.Exists("ZUN.DAT"));
  EXPECT_TRUE(board.Exists("ZUN2.REC"));
  EXPECT_EQ(SavedCaller().LastCall, DateStr());
}

TEST_F(SupervisionTest, HangUpDropsEveryControlLineUnlessLocal) {
  ConnectCaller();
  LocalSession = true;
  HangUp();
  EXPECT_TRUE(ComIsOpen());
  EXPECT_EQ(line.peer().Outputs(), kComOutDtr | kComOutRts | kComOutOut2);

  LocalSession = false;
  HangUp();
  EXPECT_FALSE(ComIsOpen());
  EXPECT_EQ(line.peer().Outputs(), 0);
}

}  // namespace
}  // namespace zun
