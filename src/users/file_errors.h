// Run-time error numbers for the user files, as DOS reported them.
#pragma once
#include <cstdio>
#include <string>

namespace zun {

// The DOS error number for the last failed open (errno): 2 file not found, 3 path not
// found, 5 access denied, otherwise a read fault.
int OpenErrorNumber();
// Opens a user file by bare name, or stops with the run-time I/O error report.
FILE* OpenUserFileOrStop(const std::string& name, const char* mode);

}  // namespace zun
