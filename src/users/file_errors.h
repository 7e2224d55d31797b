// Opening the user files, or stopping as DOS did when they cannot be opened.
#pragma once
#include <cstdio>
#include <string>

namespace zun {

// Opens a user file by bare name, or stops with the run-time I/O error report.
FILE* OpenUserFileOrStop(const std::string& name, const char* mode);

}  // namespace zun
