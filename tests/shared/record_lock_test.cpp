#include "shared/record_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace zun {
namespace {

class RecordLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zun_lock_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = tmpl;
    file_ = std::fopen(path_.c_str(), "r+b");
    ASSERT_NE(file_, nullptr);
    std::string old(300, 'o');
    ASSERT_TRUE(WriteRecordLocked(file_, 0, old.data(), old.size()));
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
    unlink(path_.c_str());
  }
  std::string path_;
  FILE* file_ = nullptr;
};

TEST_F(RecordLockTest, ReaderWaitsForAWriterInTheMiddleOfARecord) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another process writes record 2 (bytes 100-199) in two halves under the lock.
    FILE* f = std::fopen(path_.c_str(), "r+b");
    RecordLock lock;
    if (!f || !LockRecord(lock, f, 100, 100, RecordLockKind::Write)) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    std::string half(50, 'n');
    if (pwrite(fileno(f), half.data(), 50, 100) != 50) _exit(1);
    usleep(150 * 1000);
    if (pwrite(fileno(f), half.data(), 50, 150) != 50) _exit(1);
    UnlockRecord(lock);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  char got[100];
  ASSERT_TRUE(ReadRecordLocked(file_, 100, got, sizeof got));
  EXPECT_EQ(std::string(got, sizeof got), std::string(100, 'n'));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(RecordLockTest, WritesAtTheOffsetAndReportsShortReads) {
  std::string rec(100, 'w');
  ASSERT_TRUE(WriteRecordLocked(file_, 200, rec.data(), rec.size()));
  char got[100];
  ASSERT_TRUE(ReadRecordLocked(file_, 200, got, sizeof got));
  EXPECT_EQ(std::string(got, 100), rec);
  ASSERT_TRUE(ReadRecordLocked(file_, 100, got, sizeof got));
  EXPECT_EQ(std::string(got, 100), std::string(100, 'o'));
  // Past the end: only 50 bytes of a record are there.
  EXPECT_FALSE(ReadRecordLocked(file_, 250, got, sizeof got));
  // Writing one past the end appends.
  ASSERT_TRUE(WriteRecordLocked(file_, 300, rec.data(), rec.size()));
  std::fseek(file_, 0, SEEK_END);
  EXPECT_EQ(std::ftell(file_), 400);
}

}  // namespace
}  // namespace zun
