// The loop's watch set: a descriptor number closed by one owner and reused by another
// (or by the same owner, for its next connection) is watched for the new one only.
#include "modem/watch_set.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zun {
namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  void Poke() const { ASSERT_EQ(::write(write, "x", 1), 1); }
};

std::vector<uint64_t> ReadyOwners(WatchSet& set) {
  std::vector<WatchSet::Ready> ready;
  EXPECT_TRUE(set.Wait(100, ready));
  std::vector<uint64_t> owners;
  for (const WatchSet::Ready& r : ready) owners.push_back(r.owner);
  return owners;
}

constexpr uint64_t kA = 1, kB = 2;

TEST(WatchSet, ANumberReusedByAnotherOwnerIsWatchedForItAlone) {
  WatchSet set;
  std::string error;
  ASSERT_TRUE(set.Open(error)) << error;
  auto first = std::make_unique<Pipe>();
  const int number = first->read;
  set.Want(kA, number, POLLIN);
  set.Apply();
  first.reset();  // A's descriptor closes; A has not said so yet
  Pipe second;
  ASSERT_EQ(second.read, number);  // the lowest free number: the same
  set.Want(kB, second.read, POLLIN);
  set.Apply();
  second.Poke();
  EXPECT_EQ(ReadyOwners(set), std::vector<uint64_t>{kB});
  // A says it is gone only now: B's registration of the number stays.
  set.Want(kA, -1, 0);
  set.Apply();
  EXPECT_EQ(set.Fd(kB), number);
  EXPECT_EQ(ReadyOwners(set), std::vector<uint64_t>{kB});
}

TEST(WatchSet, AnOwnersNewConnectionOnItsOldNumberIsWatchedWhenRenewed) {
  WatchSet set;
  std::string error;
  ASSERT_TRUE(set.Open(error)) << error;
  auto first = std::make_unique<Pipe>();
  const int number = first->read;
  set.Want(kA, number, POLLIN);
  set.Apply();
  first.reset();
  Pipe second;
  ASSERT_EQ(second.read, number);
  set.Want(kA, second.read, POLLIN, true);
  set.Apply();
  second.Poke();
  EXPECT_EQ(ReadyOwners(set), std::vector<uint64_t>{kA});
}

TEST(WatchSet, EventsFollowWhatTheOwnerWantsNow) {
  WatchSet set;
  std::string error;
  ASSERT_TRUE(set.Open(error)) << error;
  Pipe p;
  p.Poke();
  set.Want(kA, p.read, 0);  // backed up: not read meanwhile
  set.Want(kB, p.write, 0);
  set.Apply();
  EXPECT_TRUE(ReadyOwners(set).empty());
  set.Want(kA, p.read, POLLIN);
  set.Want(kB, p.write, POLLOUT);
  set.Apply();
  std::vector<uint64_t> owners = ReadyOwners(set);
  std::sort(owners.begin(), owners.end());
  EXPECT_EQ(owners, (std::vector<uint64_t>{kA, kB}));
}

}  // namespace
}  // namespace zun
