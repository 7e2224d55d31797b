// Users.Idx as the index operations and the registration lock open it. The lock is
// held on its own handle, so the operations open theirs while it is held.
#pragma once
#include "pc/dos_file.h"

namespace zun {

constexpr const char* kUserIndexName = "Users.Idx";

// A handle on Users.Idx open for reading and writing, or the run-time error report.
DosFile OpenUserIndex();

}  // namespace zun
