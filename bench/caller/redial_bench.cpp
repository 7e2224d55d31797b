// A caller who redials at once after a log-off: how long from the hang-up to the answer
// (its first prompt), against its reference in the same run, the node's modem set-up
// (the hang-up to "Ready for calls" on its screen, after a call nobody follows; the
// screen dump is read every 100 ms) plus one ring (1 s). The line rings while the node is still setting
// its modem up; that ring is answered when the set-up ends.
//   bench_redial [ROUNDS=5]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_caller.h"
#include "menu_login.h"
#include "harness/modem_harness.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"

namespace {

using namespace zun;

constexpr const char* kCallerName = "ZACHARY REDIALER";
constexpr const char* kCallerPassword = "QUICKSILVER";
constexpr const char* kClock = "2026-12-22T10:00:00";
constexpr const char* kToday = "12-22-26";
constexpr double kOneRingMs = 1000;

double MsSince(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Logs in, logs off with G, and returns when the node has hung up (the caller's
// socket closed), with the time of the hang-up.
bool CallAndLogOff(const ModemLines& bank, NodeRun& node, BenchClock::time_point& hung_up) {
  TcpCaller caller;
  if (!caller.Dial(bank.port(), 15000) || !LogInToMenu(caller, node, kCallerName, kCallerPassword)) return false;
  caller.Send("G\r");
  if (!caller.WaitClosed(20000)) {
    std::fprintf(stderr, "bench_redial: the node did not hang up\n");
    return false;
  }
  hung_up = BenchClock::now();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 50) : 5;
  BoardDir dir;
  if (multinode::MakeBoard(dir, 1, "Moonbeam") != 0) {
    std::fprintf(stderr, "bench_redial: zunnewboard failed\n");
    return 1;
  }
  AppendUsers(dir, {BenchCaller(kCallerName, kCallerPassword, kToday, 900)});
  ModemLines bank(dir.path(), 1);
  NodeRun node(dir, {"1"}, {{"ZUN_COM1", bank.Com(1)}, {"ZUN_CLOCK", kClock}});
  if (!node.WaitForText("Ready for calls", 15000)) {
    std::fprintf(stderr, "bench_redial: the node is not waiting for calls:\n%s\n", node.Screen().c_str());
    return 1;
  }
  std::vector<double> answered, reference;
  for (int r = 0; r < rounds; ++r) {
    // The reference: nobody calls after this one; the set-up is seen to end on screen.
    BenchClock::time_point hung_up;
    if (!CallAndLogOff(bank, node, hung_up)) return 1;
    if (!node.WaitForText("Ready for calls", 15000)) {
      std::fprintf(stderr, "bench_redial: no modem set-up after the call:\n%s\n", node.Screen().c_str());
      return 1;
    }
    reference.push_back(MsSince(hung_up) + kOneRingMs);
    // The redial: at once after the hang-up.
    if (!CallAndLogOff(bank, node, hung_up)) return 1;
    TcpCaller again;
    if (!again.Dial(bank.port(), 15000)) return 1;
    // The answer: the node's first words to the new caller.
    if (again.Find(multinode::kGraphicsPrompt, 20000) == std::string::npos) {
      std::fprintf(stderr, "bench_redial: the redial was not answered\n");
      return 1;
    }
    answered.push_back(MsSince(hung_up));
    if (!LogInToMenu(again, node, kCallerName, kCallerPassword)) return 1;
    again.Send("G\r");
    again.WaitClosed(20000);
    if (!node.WaitForText("Ready for calls", 15000)) return 1;
  }
  std::printf("A caller who redials at once after a log-off, %d rounds:\n", rounds);
  std::printf("  hang-up to the answer (first prompt):        min %7.0f  median %7.0f  max %7.0f ms\n",
              Smallest(answered), Median(answered), Largest(answered));
  std::printf("  reference, the modem set-up plus one ring:   min %7.0f  median %7.0f  max %7.0f ms\n",
              Smallest(reference), Median(reference), Largest(reference));
  std::printf("  ratio of the medians: %.2fx (goal at most 1x)\n", Median(answered) / Median(reference));
  return 0;
}
