// Opening the user files, or stopping as DOS did when they cannot be opened.
#pragma once
#include <string>

#include "pc/dos_file.h"

namespace zun {

// Opens a user file by bare name, or stops with the run-time I/O error report.
DosFile OpenUserFileOrStop(const std::string& name, const char* mode);

}  // namespace zun
