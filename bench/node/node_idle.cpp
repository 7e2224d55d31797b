// CPU used by nodes idling at the waiting screen: starts N local-only nodes on a
// starter board, lets them wait for a number of seconds with the clock ticking on
// their screens, and reports their user + system time per second of wall time.
//   bench_node_idle [NODES=1] [SECONDS=10]
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/board_dir.h"
#include "harness/child_process.h"
#include "harness/programs.h"

namespace {

// utime + stime of a process in clock ticks, from /proc.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(all.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) {
      stime = std::stol(f);
      break;
    }
  }
  return utime + stime;
}

}  // namespace

int main(int argc, char** argv) {
  int nodes = argc > 1 ? std::atoi(argv[1]) : 1;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  zun::BoardDir dir("zun_bench");
  dir.MakeStarterBoard(nodes);
  if (!dir.Exists("ZUN1.CNF")) return 1;
  // The key pipes stay open in this process: no key, no end of input.
  std::vector<std::unique_ptr<zun::ChildProcess>> children;
  for (int n = 1; n <= nodes; ++n) {
    auto child = std::make_unique<zun::ChildProcess>();
    std::string screen = dir.File("screen" + std::to_string(n) + ".txt");
    if (!child->Start({zun::BinaryPath("src/node/zun"), std::to_string(n), "/L"},
                      zun::ChildOptions().InDir(dir.path()).AddEnv("ZUN_SCREEN=" + screen).StdoutTo("/dev/null").WithKeys()))
      return 1;
    children.push_back(std::move(child));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up and modem set-up
  std::vector<long> before;
  for (const auto& c : children) before.push_back(CpuTicks(c->pid()));
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long ticks = 0;
  for (size_t i = 0; i < children.size(); ++i) ticks += CpuTicks(children[i]->pid()) - before[i];
  double cpu = double(ticks) / double(sysconf(_SC_CLK_TCK));
  for (const auto& c : children) c->Stop(SIGTERM, 5000);
  std::printf("%d idle node(s), %.1f s: %.3f s CPU in all, %.3f%% of one core per node\n", nodes, wall, cpu,
              100.0 * cpu / wall / nodes);
  return 0;
}
