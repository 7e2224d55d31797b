// Doors on a board run as the sysop runs it: zunrun with the real node, modem bank and
// zunline, a TCP caller on the line. Code 16: the starter board's example door on its
// own main menu. Code 31: the node ends, the runner runs DO1.BAT on the caller's line
// and starts the node again with /C, which takes the caller back to the same menu with
// the minutes spent away charged. Each run ends with the runner stopped by SIGTERM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "runner_harness.h"

namespace zun {
namespace {

using namespace runner_test;

// Waits until the text has arrived at or after offset `from` of what the caller got.
bool ReceivedAfter(TcpCaller& caller, const std::string& text, size_t from, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (caller.received().find(text, from) != std::string::npos) return true;
    caller.Drain(50);
  }
  return caller.received().find(text, from) != std::string::npos;
}

bool ScreenShows(const BoardDir& board, const std::string& text) {
  return WaitUntil([&] { return board.Read("screen.txt").find(text) != std::string::npos; }, 10000);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The runner's log without the time stamps (19 characters and a blank) of its lines.
std::string Actions(const std::string& log) {
  std::string actions;
  size_t start = 0;
  for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
    if (end - start > 20) actions += log.substr(start + 20, end - start - 19);
  return actions;
}

// SIGTERM ends the runner with status 0, and it leaves nothing running or listening.
void ExpectStopsCleanly(BoardRunner& runner, const BoardDir& board) {
  EXPECT_EQ(runner.Stop(), 0) << board.Read("runner.out");
  std::string log = runner.Log();
  EXPECT_NE(log.find("Node 1: stopped by the runner\n"), std::string::npos) << log;
  EXPECT_NE(log.find("zunmodem ended with exit code 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("every node has stopped; zunrun ends\n"), std::string::npos) << log;
  EXPECT_FALSE(board.Exists("zunrun.pid"));
  EXPECT_FALSE(board.Exists("lines/line1.sock"));
  EXPECT_TRUE(ProcessesIn(board.path()).empty());
  EXPECT_FALSE(TcpCaller(runner.port()).connected());
}

std::map<std::string, std::string> RunnerEnv(const BoardDir& board) {
  // Four emulated seconds a real one: the node's fixed delays shrink, and a session
  // still stays inside its first minute.
  return {{"ZUN_CLOCK", "1990-01-02T12:00:00"}, {"ZUN_CLOCK_RATE", "4"}, {"ZUN_SCREEN", board.File("screen.txt")}};
}

TEST(RunnerDoor, TheExampleDoorOnTheStarterMenuTalksWithTheCallerAndTheMenuGoesOn) {
  BoardDir board;
  ASSERT_EQ(MakeRunnerBoard(board), 0);
  BoardRunner runner(board, {"--speed", "2400"}, RunnerEnv(board));
  ASSERT_TRUE(ScreenShows(board, "Ready for calls")) << runner.Log() << board.Read("runner.out");
  TcpCaller caller(runner.port());
  ASSERT_TRUE(LogInAsSysop(caller)) << caller.received();
  EXPECT_EQ(MinutesLeftInPrompt(caller.received()), 480);

  caller.Send("O\r");
  ASSERT_TRUE(caller.WaitFor("What is your favourite colour? ")) << caller.received();
  const std::string& got = caller.received();
  EXPECT_NE(got.find("Hello, Jane! Welcome to the example door.\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("You are connected at 2400 bps.\r\nYou have 480 minutes left today.\r\n"), std::string::npos)
      << got;
  // A rub-out, and the LF that some terminals send after the CR.
  caller.Send("teak\x7fl\r\n");
  ASSERT_TRUE(caller.WaitFor("teal? A fine choice, Jane.\r\n")) << caller.received();
  EXPECT_NE(caller.received().find("teak\b \bl\r\n"), std::string::npos) << caller.received();
  ASSERT_TRUE(caller.WaitFor("Press Enter to go back to the board. ")) << caller.received();
  size_t door_end = caller.received().size();
  caller.Send("\r");
  ASSERT_TRUE(ReceivedAfter(caller, kMenuPrompt, door_end)) << caller.received();
  EXPECT_EQ(MinutesLeftInPrompt(caller.received(), door_end), 480);  // the door took no clock minute

  caller.Send("G\r");
  EXPECT_TRUE(caller.WaitClosed(10000)) << caller.received();
  EXPECT_TRUE(ScreenShows(board, "Last Caller: " + std::string(kSysop)));
  std::string info = board.Read("DORINFO1.DEF");
  EXPECT_NE(info.find("COM1\r\n2400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n"), std::string::npos) << info;
  EXPECT_NE(board.Read("AUDIT1.TXT").find("Returned from external program DOORS\\HELLO.BAT\r\n"), std::string::npos);
  EXPECT_EQ(Count(runner.Log(), "Node 1: starting zun"), 1u) << runner.Log();  // the door ran inside the node
  ExpectStopsCleanly(runner, board);
}

TEST(RunnerDoor, ABatchDoorRunsOnTheCallersLineAndTheRestartChargesTheTimeAway) {
  BoardDir board;
  ASSERT_EQ(MakeRunnerBoard(board), 0);
  board.Write("MENU1.DEF", board.Read("MENU1.DEF") + MenuSlot("A", 31, "Away Door", "TALK.BAT 7") + "\r\n");
  board.Write("TALK.BAT",
              "printf 'TALK %s UP\\r\\n' \"$1\"\n"
              "dd bs=1 count=1 2>/dev/null > TALK.GOT\n"
              "printf 'TALK DOWN\\r\\n'\n");
  // Every zun process starts its emulated clock at ZUN_CLOCK. The clock file is the
  // board's time: each start of the node reads it, and the test moves it on while the
  // caller is in the door, as a PC's clock runs on while a door has the line.
  board.Write("CLOCK", "1990-01-02T12:00:00");
  board.Write("zun-clock", "#!/bin/sh\nZUN_CLOCK=$(cat CLOCK) exec '" + BinaryPath("src/node/zun") + "' \"$@\"\n");
  ASSERT_EQ(chmod(board.File("zun-clock").c_str(), 0755), 0);
  std::map<std::string, std::string> env = RunnerEnv(board);
  env.erase("ZUN_CLOCK");
  BoardRunner runner(board, {"--speed", "2400"}, env, board.File("zun-clock"));
  ASSERT_TRUE(ScreenShows(board, "Ready for calls")) << runner.Log() << board.Read("runner.out");
  TcpCaller caller(runner.port());
  ASSERT_TRUE(LogInAsSysop(caller)) << caller.received();
  EXPECT_EQ(MinutesLeftInPrompt(caller.received()), 480);

  caller.Send("A\r");
  ASSERT_TRUE(caller.WaitFor("TALK 7 UP\r\n", 10000)) << caller.received() << runner.Log();
  // The node has ended with the call up; its hand-over files are there while the door runs.
  EXPECT_NE(Actions(runner.Log()).find("Node 1: ended with exit code 0\nNode 1: running DO1.BAT on the caller's line\n"
                                       "Node 1: DO1.BAT: TALK.BAT 7\n"),
            std::string::npos)
      << runner.Log();
  EXPECT_EQ(board.Read("DO1.BAT"), "TALK.BAT 7\r\n");
  EXPECT_EQ(board.Read("USER1.OUT"), "2400\r\n1\r\nZUN1.TXT\r\nMENU1.DEF\r\n720\r\n");
  EXPECT_NE(board.Read("DORINFO1.DEF").find("2400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n"), std::string::npos);

  board.Write("CLOCK", "1990-01-02T12:15:00");
  size_t door_start = caller.received().size();
  caller.Send("x");
  ASSERT_TRUE(caller.WaitFor("TALK DOWN\r\n")) << caller.received();
  ASSERT_TRUE(ReceivedAfter(caller, kMenuPrompt, door_start)) << caller.received() << runner.Log();
  EXPECT_EQ(MinutesLeftInPrompt(caller.received(), door_start), 465) << caller.received().substr(door_start);
  EXPECT_NE(caller.received().find("[12:15:", door_start), std::string::npos);
  EXPECT_EQ(board.Read("TALK.GOT"), "x");
  EXPECT_NE(runner.Log().find("Node 1: starting zun 1 /C on COM1"), std::string::npos) << runner.Log();
  EXPECT_FALSE(board.Exists("USER1.OUT"));
  EXPECT_FALSE(board.Exists("DO1.BAT"));

  // Back at the starter menu: its commands work, and the log-off ends the call. The
  // prompt went out with 465; its output then ran the new run's first minute check,
  // which counts a minute as every run's first check does.
  caller.Send("O\r");
  ASSERT_TRUE(caller.WaitFor("You have 464 minutes left today.\r\n")) << caller.received();
  caller.Send("\r\r");
  size_t back = caller.received().size();
  ASSERT_TRUE(ReceivedAfter(caller, kMenuPrompt, back)) << caller.received();
  caller.Send("G\r");
  EXPECT_TRUE(caller.WaitClosed(10000)) << caller.received();
  // The resumed node waits for the next call as any run does.
  EXPECT_TRUE(ScreenShows(board, "Last Caller: " + std::string(kSysop)));
  EXPECT_TRUE(ScreenShows(board, "Ready for calls"));
  EXPECT_EQ(Count(runner.Log(), "Node 1: starting zun"), 2u) << runner.Log();
  ExpectStopsCleanly(runner, board);
}

// The example door by itself, on a drop file and input of the test's own: the cases the
// remote sessions above do not reach.
TEST(ExampleDoor, ReadsTheDropFileAtTheConsoleAndEndsWhenInputDoes) {
  // DOOR.SYS with the lines the door reads (1 port, 2 speed, 10 name, 19 minutes).
  auto drop = [](const std::string& port, const std::string& speed, const std::string& name,
                 const std::string& minutes) {
    std::vector<std::string> lines(52, "0");
    lines[0] = port, lines[1] = speed, lines[9] = name, lines[18] = minutes;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  };
  struct Case {
    const char* what;
    std::string door_sys;  // empty: no drop file
    std::string input;
    int exit_code;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"a one-word name at the local console", drop("COM0:", "0", "SYSOP", "12"), "green\n\n", 0,
       {"Hello, Sysop!", "You are at the local console.\r\n", "You have 12 minutes left today.\r\n",
        "green? A fine choice, Sysop.\r\n"}},
      {"a caller gone before answering", drop("COM2:", "9600", "ANN LEE", "7"), "", 0,
       {"Hello, Ann!", "You are connected at 9600 bps.\r\n", "No colour at all?"}},
      {"no drop file", "", "", 1, {"DOOR.SYS is not here"}},
  };
  const std::string door = std::string(ZUN_SOURCE_DIR) + "/board/files/DOORS/HELLO.BAT";
  for (const Case& c : cases) {
    BoardDir dir;
    if (!c.door_sys.empty()) dir.Write("DOOR.SYS", c.door_sys);
    dir.Write("in", c.input);
    std::string command = "cd '" + dir.path() + "' && unset ZUN_DROP_DIR && timeout 5 /bin/sh '" + door + "' < in > out 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit_code) << c.what;
    std::string out = dir.Read("out");
    for (const std::string& text : c.shown) EXPECT_NE(out.find(text), std::string::npos) << c.what << ":\n" << out;
  }
}

}  // namespace
}  // namespace zun
