#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/idle.h"
#include "pc/keyboard.h"

namespace zun {
namespace {

using Clock = std::chrono::steady_clock;

// The keyboard reading a pipe, as the node reads stdin in the end-to-end tests.
class KeyboardPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    KeyboardStartOn(read_fd_, false);
  }
  void TearDown() override {
    KeyboardStop();
    CloseWriter();
    close(read_fd_);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(write_fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void CloseWriter() {
    if (write_fd_ >= 0) close(write_fd_);
    write_fd_ = -1;
  }
  // Waits (without spinning) until a key is waiting; false after two seconds.
  static bool WaitForKey() {
    auto until = Clock::now() + std::chrono::seconds(2);
    while (!KeyPressed()) {
      if (Clock::now() > until) return false;
      IdleWait(100);
    }
    return true;
  }
  int read_fd_ = -1, write_fd_ = -1;
};

TEST_F(KeyboardPipeTest, ReadConsoleKeyGivesCharactersAndExtendedCodesTimes256) {
  EXPECT_EQ(ReadConsoleKey(), 0);  // nothing waiting
  Send("a\x1bOP\x1b[1;5D\n");
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 'a');
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 0x3B00);
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 0x7300);
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), '\r');
  EXPECT_EQ(ReadConsoleKey(), 0);
}

TEST_F(KeyboardPipeTest, ReadKeyGivesZeroThenTheCode) {
  Send("\x1b[A");
  EXPECT_EQ(ReadKey(), 0);  // blocks until the key is there
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(KeyboardPipeTest, LoneEscArrivesAfterTheWaitAndSplitSequencesJoin) {
  auto start = Clock::now();
  Send("\x1b");
  ASSERT_TRUE(WaitForKey());
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
  EXPECT_EQ(ReadConsoleKey(), 27);

  Send("\x1b[1;");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Send("5C");
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 0x7400);
}

TEST_F(KeyboardPipeTest, EndOfInputEndsTheKeysAndKeepsAPendingEsc) {
  Send("x\x1b");
  CloseWriter();
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 'x');
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 27);
  auto until = Clock::now() + std::chrono::seconds(2);
  while (!KeyboardInputEnded() && Clock::now() < until) IdleWait(50);
  EXPECT_TRUE(KeyboardInputEnded());
  EXPECT_EQ(ReadConsoleKey(), 0);
}

TEST_F(KeyboardPipeTest, FlushAndStuff) {
  Send("abc");
  ASSERT_TRUE(WaitForKey());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  FlushKeys();
  EXPECT_FALSE(KeyPressed());
  StuffKey(PcKey{0, 0x44});
  EXPECT_EQ(ReadConsoleKey(), 0x4400);
}

TEST_F(KeyboardPipeTest, SuspendedKeyboardLeavesTheInputToOthers) {
  KeyboardSuspend();
  Send("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(KeyPressed());
  char c = 0;
  ASSERT_EQ(read(read_fd_, &c, 1), 1);  // the child program's byte
  EXPECT_EQ(c, 'z');
  KeyboardResume();
  Send("y");
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(ReadConsoleKey(), 'y');
}

}  // namespace
}  // namespace zun
