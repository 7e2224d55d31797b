// Running a board over time, with the real node, modem bank and zunline under tools/zunrun:
// the modem bank killed and started again, a configuration read again on request, and two
// nodes' doors at once, each with its own caller's drop files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runner_harness.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "shared/user_record.h"

namespace zun {
namespace {

using namespace runner_test;

std::map<std::string, std::string> RunnerEnv(const BoardDir& board) {
  return {{"ZUN_CLOCK", "1990-01-02T12:00:00"}, {"ZUN_CLOCK_RATE", "4"}, {"ZUN_SCREEN", board.File("screen.txt")}};
}

bool ScreenShows(const BoardDir& board, const std::string& file, const std::string& text) {
  return WaitUntil([&] { return board.Read(file).find(text) != std::string::npos; }, 10000);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Logs a caller in with the sysop's dialogue under another name (a copy of record 1).
bool LogIn(TcpCaller& caller, const std::string& name, const std::string& password) {
  const std::vector<std::pair<const char*, std::string>> dialogue = {
      {kGraphicsPrompt, "N\r"}, {kNamePrompt, name + "\r"}, {kPasswordPrompt, password + "\r"}, {kPausePrompt, "\r"}};
  for (const auto& [prompt, reply] : dialogue) {
    if (!caller.WaitFor(prompt, 10000)) return false;
    caller.Send(reply);
  }
  return caller.WaitFor(kMenuPrompt, 10000);
}

int RunIn(const BoardDir& board, const std::string& command) {
  return std::system(("cd '" + board.path() + "' && " + command + " >>runner.out 2>&1").c_str());
}

TEST(RunnerOperations, AKilledModemBankIsBackAndTakesACallWithinFiveSeconds) {
  BoardDir board;
  ASSERT_EQ(MakeRunnerBoard(board), 0);
  BoardRunner runner(board, {}, RunnerEnv(board));
  ASSERT_TRUE(ScreenShows(board, "screen.txt", "Ready for calls")) << runner.Log() << board.Read("runner.out");
  pid_t modem = pid_t(std::atoi(board.Read("lines/zunmodem.pid").c_str()));
  ASSERT_GT(modem, 0);
  ASSERT_EQ(kill(modem, SIGKILL), 0);
  auto killed = std::chrono::steady_clock::now();
  bool answered = CallUntilAnswered(runner.port(), kGraphicsPrompt, 5000) != nullptr;
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  EXPECT_TRUE(answered) << runner.Log() << board.Read("zunmodem.log");
  EXPECT_LT(took.count(), 5000);
  std::string log = runner.Log();
  EXPECT_NE(log.find("zunmodem ended with exit code 137\n"), std::string::npos) << log;
  EXPECT_NE(log.find("restarting zunmodem"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Node 1: starting zun"), 1u) << log;  // the node was never restarted
  std::printf("the call was answered %lld ms after the kill\n", static_cast<long long>(took.count()));
  EXPECT_EQ(runner.Stop(), 0) << board.Read("runner.out");
  EXPECT_TRUE(ProcessesIn(board.path()).empty());
}

TEST(RunnerOperations, AfterReloadTheNextCallUsesTheChangedDownloadDirectory) {
  BoardDir board;
  ASSERT_EQ(MakeRunnerBoard(board), 0);
  ASSERT_EQ(mkdir(board.File("FILES2").c_str(), 0755), 0);
  board.Write("FILES2/NEWFILE.TXT", "new in the second area\r\n");
  BoardRunner runner(board, {"--speed", "2400"}, RunnerEnv(board));
  ASSERT_TRUE(ScreenShows(board, "screen.txt", "Ready for calls")) << runner.Log() << board.Read("runner.out");
  auto download = [&](bool found) {
    std::unique_ptr<TcpCaller> call = CallUntilAnswered(runner.port(), kGraphicsPrompt, 60000);
    if (!call) return ::testing::AssertionFailure() << "no answer";
    TcpCaller& caller = *call;
    if (!LogInAsSysop(caller)) return ::testing::AssertionFailure() << caller.received();
    caller.Send("D\r");
    if (!caller.WaitFor("Name of the file to download:")) return ::testing::AssertionFailure() << caller.received();
    caller.Send("NEWFILE.TXT\r");
    const char* expected = found ? "Protocol letter" : "That file was not found";
    if (!caller.WaitFor(expected)) return ::testing::AssertionFailure() << caller.received();
    if (found) caller.Send("\r");
    caller.WaitFor(kMenuPrompt);
    caller.Send("G\r");
    if (!caller.WaitClosed(10000)) return ::testing::AssertionFailure() << "no log-off: " << caller.received();
    return ::testing::AssertionSuccess();
  };
  // A first call ends with a normal log-off: the node goes on without starting again.
  ASSERT_TRUE(download(false));
  ASSERT_TRUE(ScreenShows(board, "screen.txt", "Last Caller: " + std::string(kSysop)));
  ASSERT_EQ(RunIn(board, "'" + BinaryPath("tools/zuncnf") + "' set ZUN1.CNF 'DownloadDirectory[1] = \"FILES2\"'"), 0);
  ASSERT_EQ(RunIn(board, "/bin/sh '" + std::string(ZUN_SOURCE_DIR) + "/tools/zunrun' --reload"), 0)
      << board.Read("runner.out");
  ASSERT_TRUE(WaitUntil([&] { return Count(runner.Log(), "Node 1: starting zun") == 2; }, 10000)) << runner.Log();
  EXPECT_FALSE(board.Exists("RELOAD1"));
  ASSERT_TRUE(download(true)) << runner.Log();
  EXPECT_EQ(Count(runner.Log(), "zunrun started"), 1u);
  EXPECT_EQ(runner.Stop(), 0) << board.Read("runner.out");
}

// logrotate with the board's own configuration while a caller is at the menu: the logs
// move away, the modem bank opens its log again, and the call goes on to its end.
TEST(RunnerOperations, LogRotationInTheMiddleOfACallLosesNothing) {
  if (std::system("command -v logrotate >/dev/null 2>&1") != 0) GTEST_SKIP() << "logrotate is not installed";
  BoardDir board;
  ASSERT_EQ(MakeRunnerBoard(board), 0);
  BoardRunner runner(board, {}, RunnerEnv(board));
  ASSERT_TRUE(ScreenShows(board, "screen.txt", "Ready for calls")) << runner.Log() << board.Read("runner.out");
  std::unique_ptr<TcpCaller> call = CallUntilAnswered(runner.port(), kGraphicsPrompt, 60000);
  ASSERT_TRUE(call);
  ASSERT_TRUE(LogInAsSysop(*call)) << call->received();
  ASSERT_EQ(RunIn(board, "/bin/sh '" + std::string(ZUN_SOURCE_DIR) + "/tools/zunrun' --install-logrotate rotate.conf"), 0)
      << board.Read("runner.out");
  ASSERT_EQ(RunIn(board, "logrotate -f -s rotate.state rotate.conf"), 0) << board.Read("runner.out");
  ASSERT_TRUE(board.Exists("zunmodem.log.1"));
  ASSERT_TRUE(WaitUntil([&] { return board.Read("zunmodem.log").find("log opened again") != std::string::npos; },
                        10000))
      << runner.Log();
  EXPECT_NE(runner.Log().find("SIGHUP: the logs are opened again"), std::string::npos) << runner.Log();
  call->Send("G\r");
  EXPECT_TRUE(call->WaitClosed(10000)) << call->received();
  ASSERT_TRUE(WaitUntil([&] { return board.Read("zunmodem.log").find(" ended: ") != std::string::npos; }, 10000))
      << board.Read("zunmodem.log");
  EXPECT_NE(board.Read("zunmodem.log.1").find(" connected"), std::string::npos);
  EXPECT_EQ(Count(runner.Log(), "zunmodem ended"), 0u) << runner.Log();  // never restarted
  EXPECT_EQ(runner.Stop(), 0) << board.Read("runner.out");
}

TEST(RunnerOperations, TwoNodesDoorsAtOnceEachReadTheirOwnCaller) {
  BoardDir board;
  ASSERT_EQ(MakeRunnerBoard(board), 0);
  ASSERT_EQ(RunQuietly({BinaryPath("tools/zunnewboard"), board.path(), "--nodes", "2"}, board.path()), 0);
  // A second caller: the sysop's record under another name and password.
  UserRecord bob = UnpackUser(reinterpret_cast<const uint8_t*>(board.Read("ZUN.USR").data()));
  bob.Name = "BOB SMITH";
  bob.Password = Scramble("HUNTER", PasswordKey);
  std::string bytes(kUserRecordSize, '\0');
  PackUser(bob, reinterpret_cast<uint8_t*>(bytes.data()));
  board.Write("ZUN.USR", board.Read("ZUN.USR") + bytes);
  board.Write("Users.Idx", board.Read("Users.Idx") + "2         BOB SMITH\r\n");
  // The door reads both drop files at its start and again after the caller's key,
  // when the other node's door has started meanwhile.
  board.Write("DOORS/WHO.BAT",
              "show() { printf '%s %s|%s %s\\r\\n' \"$1\" \"$(sed -n 10p DOOR.SYS | tr -d '\\r')\" "
              "\"$(sed -n 7p DORINFO1.DEF | tr -d '\\r')\" \"$(sed -n 8p DORINFO1.DEF | tr -d '\\r')\"; }\n"
              "show SEES\n"
              "dd bs=1 count=1 2>/dev/null >/dev/null\n"
              "show STILL\n");
  for (const char* menu : {"MENU1.DEF", "MENU2.DEF"})
    board.Write(menu, board.Read(menu) + MenuSlot("W2", 16, "Who Am I", "DOORS\\WHO.BAT") + "\r\n");
  BoardRunner runner(board, {"--nodes", "2", "--speed", "2400"}, RunnerEnv(board));
  ASSERT_TRUE(ScreenShows(board, "screen.txt", "Ready for calls")) << runner.Log() << board.Read("runner.out");
  ASSERT_TRUE(ScreenShows(board, "lines/screen2.txt", "Ready for calls")) << runner.Log();

  TcpCaller jane(runner.port());
  ASSERT_TRUE(LogInAsSysop(jane)) << jane.received();
  jane.Send("W2\r");
  ASSERT_TRUE(jane.WaitFor("SEES JANE DOE|JANE DOE\r\n")) << jane.received();
  TcpCaller bob_caller(runner.port());  // node 1 is busy: the call rings node 2
  ASSERT_TRUE(LogIn(bob_caller, "BOB SMITH", "HUNTER")) << bob_caller.received();
  bob_caller.Send("W2\r");
  ASSERT_TRUE(bob_caller.WaitFor("SEES BOB SMITH|BOB SMITH\r\n")) << bob_caller.received();
  jane.Send("x");
  EXPECT_TRUE(jane.WaitFor("STILL JANE DOE|JANE DOE\r\n")) << jane.received();
  bob_caller.Send("x");
  EXPECT_TRUE(bob_caller.WaitFor("STILL BOB SMITH|BOB SMITH\r\n")) << bob_caller.received();
  EXPECT_NE(board.Read("NODE1/DOOR32.SYS").find("\r\n1\r\n"), std::string::npos);
  EXPECT_NE(board.Read("NODE2/DOOR32.SYS").find("BOB SMITH\r\n"), std::string::npos);
  EXPECT_FALSE(board.Exists("DORINFO1.DEF"));  // nothing shared in the board directory
  EXPECT_EQ(runner.Stop(), 0) << board.Read("runner.out");
}

}  // namespace
}  // namespace zun
