// The parallel printer LPT1. ZUN_LPT1 names a file (appended) or "|command" (a pipe to
// the command); unset, lines are appended to LPT1.PRN in the current directory.
#pragma once
#include <string>

namespace zun {

// Opens LPT1 for writing; called once at start-up. Nothing is created until the first
// byte is printed, so an unused printer leaves no file behind.
void PrinterOpen();
// Writes the bytes and pushes them out at once.
void PrinterWrite(const std::string& bytes);

}  // namespace zun
