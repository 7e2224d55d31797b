// CPU used by nodes idling at the waiting screen: starts N local-only nodes on a
// starter board, lets them wait for a number of seconds with the clock ticking on
// their screens, and reports their user + system time per second of wall time.
//   bench_node_idle [NODES=1] [SECONDS=10]
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  char tmpl[] = "/tmp/zun_bench_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string bin = ZUN_BIN_DIR;
  std::string make = "'" + bin + "/tools/zunnewboard' '" + dir + "' --nodes " + std::to_string(nodes) + " >/dev/null";
  if (system(make.c_str()) != 0) return 1;
  std::vector<pid_t> pids;
  for (int n = 1; n <= nodes; ++n) {
    int keys[2];
    if (pipe(keys) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(keys[0], 0);
      close(keys[1]);
      if (chdir(dir.c_str()) != 0) _exit(127);
      std::string screen = dir + "/screen" + std::to_string(n) + ".txt";
      setenv("ZUN_SCREEN", screen.c_str(), 1);
      freopen("/dev/null", "w", stdout);
      std::string zun = bin + "/src/node/zun", number = std::to_string(n);
      execl(zun.c_str(), zun.c_str(), number.c_str(), "/L", nullptr);
      _exit(127);
    }
    close(keys[0]);  // the write end stays open in this process: no key, no end of input
    pids.push_back(pid);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up and modem set-up
  std::vector<long> before;
  for (pid_t p : pids) before.push_back(CpuTicks(p));
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long ticks = 0;
  for (size_t i = 0; i < pids.size(); ++i) ticks += CpuTicks(pids[i]) - before[i];
  double cpu = double(ticks) / double(sysconf(_SC_CLK_TCK));
  for (pid_t p : pids) kill(p, SIGTERM);
  for (pid_t p : pids) waitpid(p, nullptr, 0);
  std::printf("%d idle node(s), %.1f s: %.3f s CPU in all, %.3f%% of one core per node\n", nodes, wall, cpu,
              100.0 * cpu / wall / nodes);
  std::string clean = "rm -rf '" + dir + "'";
  return system(clean.c_str()) == 0 ? 0 : 1;
}
