#include "pc/heartbeat.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace zun {
namespace {

constexpr auto kBeat = std::chrono::seconds(1);

std::atomic<bool> progressed{true};
std::atomic<int> waiting{0};

void Beat(std::string path) {
  for (;;) {
    std::this_thread::sleep_for(kBeat);
    bool alive = progressed.exchange(false) || waiting.load() > 0;
    // Only the time changes: a touch needs no room on a full disk.
    if (alive) utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
  }
}

}  // namespace

void StartHeartbeat() {
  const char* path = std::getenv("ZUN_HEARTBEAT");
  if (!path || !*path) return;
  std::thread(Beat, std::string(path)).detach();
}

void MarkProgress() { progressed.store(true, std::memory_order_relaxed); }

WaitingHeld::WaitingHeld() { waiting.fetch_add(1); }
WaitingHeld::~WaitingHeld() {
  waiting.fetch_sub(1);
  progressed.store(true);
}

}  // namespace zun
