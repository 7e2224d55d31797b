// The one way the program ends. Subsystems save what they own first; the platform then
// runs its own hooks (restore the host terminal, write the last screen dump, flush
// files) and ends the process with the exit code.
#pragma once

namespace zun {

using ExitHook = void (*)();
// Hooks run in reverse order of registration.
void AtProgramExit(ExitHook hook);
[[noreturn]] void ExitProgram(int code);

// For programs that run node code many times in one process (the fuzz targets): a
// handler run before the hooks, which may throw to take the ending back. None is set
// in the board's own programs.
void SetExitInterceptor(void (*intercept)(int code));

}  // namespace zun
