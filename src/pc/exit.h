// The one way the program ends. Subsystems save what they own first; the platform then
// runs its own hooks (restore the host terminal, write the last screen dump, flush
// files) and ends the process with the exit code.
#pragma once

namespace zun {

using ExitHook = void (*)();
// Hooks run in reverse order of registration.
void AtProgramExit(ExitHook hook);
[[noreturn]] void ExitProgram(int code);

}  // namespace zun
