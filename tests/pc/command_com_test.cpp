// COMMAND.COM on the platform: batch files and their argv, DOS paths, COPY, unknown
// programs, and a child on a caller's line (a fake line here; the serial driver's
// line is tested with the doors).
#include "pc/command_com.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "caller/wait_until.h"
#include "console_fixture.h"
#include "pc/idle.h"
#include "support/test_board.h"

namespace zun {
namespace {

// The far end of a line: bytes to hand the child, what it sent, the carrier.
struct FakeLine {
  std::mutex mutex;
  std::string incoming;
  std::string sent;
  std::atomic<bool> carrier{true};
};
FakeLine* fake_line = nullptr;

bool FakeTake(std::string& data, size_t max) {
  std::lock_guard<std::mutex> lock(fake_line->mutex);
  size_t n = std::min(max, fake_line->incoming.size());
  data.append(fake_line->incoming, 0, n);
  fake_line->incoming.erase(0, n);
  return true;
}
long FakeSend(const char* bytes, size_t count) {
  std::lock_guard<std::mutex> lock(fake_line->mutex);
  fake_line->sent.append(bytes, count);
  return long(count);
}
bool FakeCarrier() { return fake_line->carrier; }
const ChildLine kFakeLine = [] {
  ChildLine line;
  line.receive = FakeTake;
  line.send = FakeSend;
  line.carrier = FakeCarrier;
  return line;
}();

class CommandComTest : public BoardTest {
 protected:
  CommandComTest() : BoardTest("zun_command_com") {}
  void SetUp() override {
    ASSERT_TRUE(board.ready());
    fake_line = &line_;
    ResetConsole();
  }
  void TearDown() override { fake_line = nullptr; }
  void Write(const std::string& name, const std::string& bytes, bool executable = false) const {
    board.Write(name, bytes);
    if (executable) chmod((board.path() + "/" + name).c_str(), 0755);
  }
  std::string Screen() const {
    std::string s;
    for (int row = 1; row <= kScreenRows; ++row) s += ScreenText(row) + "\n";
    return s;
  }
  CommandComResult OnLine(const std::string& tail) { return RunCommandCom(tail, ChildIo{&kFakeLine}); }

  FakeLine line_;
};

constexpr const char* kArgsScript = "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.out\n";

TEST_F(CommandComTest, BatchFileGetsItsArgumentsAsArgvLiterally) {
  Write("Door.Bat", kArgsScript);
  board.MakeFolder("Sub");
  Write("Sub/File.Txt", "x");
  struct Case {
    std::string tail, args;
  } cases[] = {
      {"/C DOOR.BAT 1 2400 FILE.ZIP", "[1][2400][FILE.ZIP]"},
      {"/c door.bat   one\ttwo  ", "[one][two]"},
      {"/C DOOR one", "[one]"},  // DOS finds DOOR.BAT for DOOR
      // Shell syntax from a caller stays one literal argument each, and runs nothing.
      {"/C DOOR.BAT $(touch${IFS}pwned) `touch${IFS}pwned` ;touch|pwned 'q' \"a",
       "[$(touch${IFS}pwned)][`touch${IFS}pwned`][;touch|pwned]['q'][\"a]"},
      // A DOS path arrives as the host file it names, found in any case.
      {"/C DOOR.BAT C:\\SUB\\FILE.TXT \\sub\\file.txt", "[" + board.path() + "/Sub/File.Txt][" + board.path() + "/Sub/File.Txt]"},
  };
  for (const Case& c : cases) {
    std::remove((board.path() + "/args.out").c_str());
    CommandComResult r = OnLine(c.tail);
    EXPECT_EQ(r.dos_error, 0) << c.tail;
    EXPECT_EQ(r.exit_code, 0) << c.tail;
    EXPECT_EQ(Read("args.out"), c.args) << c.tail;
  }
  EXPECT_FALSE(Exists("pwned"));
}

// Batch files brought from DOS: CR LF line ends and a Ctrl-Z at the end.
TEST_F(CommandComTest, ADosTextBatchFileRunsAsItsLinesSay) {
  Write("ZMS.BAT", "echo \"$0\" > name.out\r\nprintf '[%s]' \"$3\" > args.out\r\nexit 3\r\n\x1a");
  CommandComResult r = OnLine("/C ZMS.BAT 1 2400 FILE.ZIP");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(Read("args.out"), "[FILE.ZIP]");  // no CR behind the name
  EXPECT_EQ(Read("name.out"), "./ZMS.BAT\n");
  Write("LAST.BAT", "printf '[%s]' \"$1\" > args.out\r");  // no line end after the CR
  EXPECT_EQ(OnLine("/C LAST.BAT x").exit_code, 0);
  EXPECT_EQ(Read("args.out"), "[x]");
}

TEST_F(CommandComTest, OtherLinesRunThroughTheShellWithTheProgramFoundHereFirst) {
  Write("MyProg", "#!/bin/sh\necho \"mine $1\" > mine.out\nexit 4\n", true);
  CommandComResult r = OnLine("/C myprog A");  // any case, before PATH
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(Read("mine.out"), "mine A\n");
  r = OnLine("/C echo from PATH > path.out");  // the sysop's line, as written
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Read("path.out"), "from PATH\n");
}

TEST_F(CommandComTest, UnknownProgramsEndWithStatus127) {
  EXPECT_EQ(OnLine("/C NOSUCHPROGRAM x").exit_code, 127);
  CommandComResult r = OnLine("/C MISSING.BAT x");
  EXPECT_EQ(r.dos_error, 0);
  EXPECT_EQ(r.exit_code, 127);
  EXPECT_NE(Screen().find("Bad command or file name"), std::string::npos) << Screen();
  EXPECT_EQ(OnLine("/C").exit_code, 0);  // nothing to run
}

TEST_F(CommandComTest, CopyToAFileIntoADirectoryAndOfAMissingFile) {
  board.MakeFolder("Up");
  board.MakeFolder("Dl");
  std::string bytes("ZIP\0\xff\r\n\x1a", 8);
  Write("Dl/File.Zip", bytes);
  struct Case {
    std::string tail, target;
    int exit_code;
  } cases[] = {
      {"/C COPY C:\\DL\\FILE.ZIP C:\\UP\\NEW.ZIP", "Up/NEW.ZIP", 0},
      {"/C COPY \\dl\\file.zip /B C:\\UP", "Up/File.Zip", 0},  // into the directory, switch ignored
      {"/C COPY C:\\DL\\FILE.ZIP C:\\UP\\", "Up/File.Zip", 0},
      {"/C copy dl\\file.zip", "File.Zip", 0},                 // no target: the current directory
  };
  for (const Case& c : cases) {
    std::remove((board.path() + "/" + c.target).c_str());
    EXPECT_EQ(OnLine(c.tail).exit_code, c.exit_code) << c.tail;
    EXPECT_EQ(Read(c.target), bytes) << c.tail;
  }
  Write("Up/KEEP.ZIP", "old");
  EXPECT_EQ(OnLine("/C COPY C:\\DL\\NONE.ZIP C:\\UP\\KEEP.ZIP").exit_code, 1);
  EXPECT_EQ(Read("Up/KEEP.ZIP"), "old");
  EXPECT_NE(Screen().find("File not found - C:\\DL\\NONE.ZIP"), std::string::npos) << Screen();
  EXPECT_EQ(OnLine("/C COPY C:\\DL\\FILE.ZIP C:\\DL").exit_code, 1);  // onto itself
  EXPECT_EQ(Read("Dl/File.Zip"), bytes);
}

TEST_F(CommandComTest, ChildOnTheLineTalksWithTheCallerAndShowsOnTheLocalScreen) {
  // Four bytes in (NUL and FFh among them), echoed back between markers.
  Write("ECHO4.BAT", "printf 'got:'; dd bs=1 count=4 2>/dev/null; printf ':end'; echo oops >&2\n");
  line_.incoming = std::string("\0\xff" "ab", 4);
  CommandComResult r = OnLine("/C ECHO4.BAT");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(line_.sent, std::string("got:\0\xff" "ab:end", 12));  // stderr is not the caller's
  EXPECT_NE(Screen().find("got:"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("oops"), std::string::npos) << Screen();
}

// Waits (real time, at most 5 s) until the child has sent the text to the caller.
bool SentSoFar(FakeLine& line, const std::string& text) {
  return WaitUntil([&] {
    std::lock_guard<std::mutex> lock(line.mutex);
    return line.sent.find(text) != std::string::npos;
  });
}

TEST_F(CommandComTest, BytesTheCallerSendsAfterTheChildEndedStayOnTheLine) {
  Write("QUIET.BAT", "printf done; : > ended\n");
  std::thread caller([this] {
    if (!SentSoFar(line_, "done")) return;
    if (!WaitUntil([this] { return Exists("ended"); })) return;  // the script is ending
    {
      std::lock_guard<std::mutex> lock(line_.mutex);
      line_.incoming = "typed after";
    }
    IdleWake();
  });
  EXPECT_EQ(OnLine("/C QUIET.BAT").exit_code, 0);
  caller.join();
  EXPECT_EQ(line_.incoming, "typed after");
}

TEST_F(CommandComTest, CarrierLossHangsTheChildUp) {
  Write("WAIT.BAT", "printf ready; sleep 30\n");
  std::thread drop([this] {
    SentSoFar(line_, "ready");
    line_.carrier = false;
    IdleWake();
  });
  auto start = std::chrono::steady_clock::now();
  CommandComResult r = OnLine("/C WAIT.BAT");
  drop.join();
  EXPECT_EQ(r.exit_code, 128 + SIGHUP);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(CommandComTest, OnTheHostTerminalTheStatusComesBackAndStartFailuresAreDosErrors) {
  Write("EXIT3.BAT", "exit 3\n");
  CommandComResult r = RunCommandCom("/C EXIT3.BAT", ChildIo{});
  EXPECT_EQ(r.dos_error, 0);
  EXPECT_EQ(r.exit_code, 3);
  // No shell to start: the interpreter cannot run it (DOS error 2, file not found).
  setenv("SHELL", (board.path() + "/no-such-shell").c_str(), 1);
  r = RunCommandCom("", ChildIo{&kFakeLine});
  EXPECT_EQ(r.dos_error, 2);
  unsetenv("SHELL");
}

TEST(HangupSteps, SighupThenSigtermThenSigkillAfterTheGracePeriods) {
  HangupGrace grace{100, 200};
  HangupSteps steps;
  EXPECT_EQ(HangupSignalDue(steps, grace, 0), 0);
  StartHangup(steps, 1000);
  EXPECT_EQ(HangupSignalDue(steps, grace, 1000), SIGHUP);
  EXPECT_EQ(HangupSignalDue(steps, grace, 1099), 0);
  StartHangup(steps, 1099);  // a second drop does not start over
  EXPECT_EQ(HangupSignalDue(steps, grace, 1100), SIGTERM);
  EXPECT_EQ(HangupSignalDue(steps, grace, 1299), 0);
  EXPECT_EQ(HangupSignalDue(steps, grace, 1300), SIGKILL);
  EXPECT_EQ(HangupSignalDue(steps, grace, 99999), 0);
}

}  // namespace
}  // namespace zun
