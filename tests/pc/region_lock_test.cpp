#include "pc/region_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace zun {
namespace {

class RegionLockTest : public ::testing::Test {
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

TEST_F(RegionLockTest, ReaderWaitsForAWriterInTheMiddleOfARecord) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another process writes record 2 (bytes 100-199) in two halves under the lock.
    FILE* f = std::fopen(path_.c_str(), "r+b");
    if (!f) _exit(1);
    RegionLock lock(f, 100, 100, RegionLockKind::kWrite);
    if (!lock.held()) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    std::string half(50, 'n');
    if (pwrite(fileno(f), half.data(), 50, 100) != 50) _exit(1);
    usleep(150 * 1000);
    if (pwrite(fileno(f), half.data(), 50, 150) != 50) _exit(1);
    lock.Release();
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

TEST_F(RegionLockTest, WritesAtTheOffsetAndReportsShortReads) {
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

// Whether another process could take a write lock on the range right now.
bool OtherProcessCanLock(const std::string& path, long offset, long length) {
  pid_t child = fork();
  if (child == 0) {
    int fd = open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    _exit(fd >= 0 && fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RegionLockTest, HeldUntilItsScopeEndsEvenWhenAnotherStreamIsClosed) {
  {
    RegionLock lock(file_, 0, 100, RegionLockKind::kWrite);
    ASSERT_TRUE(lock.held());
    // A process-wide lock would be dropped here by closing an unrelated stream.
    std::fclose(std::fopen(path_.c_str(), "rb"));
    EXPECT_FALSE(OtherProcessCanLock(path_, 50, 10));
    EXPECT_TRUE(OtherProcessCanLock(path_, 100, 10));

    // Moving the lock keeps it held once; the moved-from object releases nothing.
    RegionLock moved = std::move(lock);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(OtherProcessCanLock(path_, 50, 10));
  }
  EXPECT_TRUE(OtherProcessCanLock(path_, 50, 10));

  RegionLock early(file_, 0, 100, RegionLockKind::kWrite);
  early.Release();
  EXPECT_TRUE(OtherProcessCanLock(path_, 0, 100));
}

}  // namespace
}  // namespace zun
