#include "pc/exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace zun {
namespace {
std::vector<ExitHook>& Hooks() {
  static std::vector<ExitHook> hooks;
  return hooks;
}
std::mutex exit_mutex;
std::atomic<std::thread::id> ending_thread{};
// Hooks still to run, counted down before each one runs: an ending from inside a hook
// (a flush that fails on a full disk) goes on with the hooks after it.
size_t hooks_left = 0;
int first_code = 0;
void (*interceptor)(int code) = nullptr;

[[noreturn]] void RunHooksAndLeave() {
  auto& hooks = Hooks();
  while (hooks_left > 0) {
    --hooks_left;
    hooks[hooks_left]();
  }
  std::fflush(nullptr);
  // Device threads are still running: leave without static destructors.
  _exit(first_code);
}
}  // namespace

void AtProgramExit(ExitHook hook) { Hooks().push_back(hook); }

void SetExitInterceptor(void (*intercept)(int code)) { interceptor = intercept; }

void ExitProgram(int code) {
  if (interceptor) interceptor(code);
  // The thread that is ending the program called again from one of the hooks: the hook
  // that failed is given up and the rest still run. Waiting for the lock here would
  // wait for ever.
  if (ending_thread.load() == std::this_thread::get_id()) RunHooksAndLeave();
  // Only one thread ends the program; a second caller waits here for the process to go.
  exit_mutex.lock();
  ending_thread.store(std::this_thread::get_id());
  hooks_left = Hooks().size();
  first_code = code;
  RunHooksAndLeave();
}

}  // namespace zun
