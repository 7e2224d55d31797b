#include "pc/exit.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace zun {
namespace {
std::vector<ExitHook>& Hooks() {
  static std::vector<ExitHook> hooks;
  return hooks;
}
std::mutex exit_mutex;
void (*interceptor)(int code) = nullptr;
}  // namespace

void AtProgramExit(ExitHook hook) { Hooks().push_back(hook); }

void SetExitInterceptor(void (*intercept)(int code)) { interceptor = intercept; }

void ExitProgram(int code) {
  if (interceptor) interceptor(code);
  // Only one thread ends the program; a second caller waits here for the process to go.
  exit_mutex.lock();
  auto& hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
  std::fflush(nullptr);
  // Device threads are still running: leave without static destructors.
  _exit(code);
}

}  // namespace zun
