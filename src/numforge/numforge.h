// The conference list compiler: CNUMS.TXT -> CNUMS.DAT, both in the current directory.
#pragma once
#include <cstdio>

namespace zun {

// Compiles the list, writing its progress and result to out. The new CNUMS.DAT replaces
// the old one as a whole, so a node starting a session meanwhile reads either.
void CompileConferences(FILE* out);

}  // namespace zun
