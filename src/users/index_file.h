// Access to Users.Idx that respects the registration lock: POSIX locks are held per
// process and closing any handle on the file drops them, so while the lock is held
// every index operation works through the lock's own handle instead of a new one.
#pragma once
#include <cstdio>

namespace zun {

constexpr const char* kUserIndexName = "Users.Idx";

// A handle on Users.Idx open for reading and writing, or the run-time error report.
FILE* OpenUserIndex();
// Closes the handle unless it belongs to the lock.
void CloseUserIndex(FILE* file);

}  // namespace zun
