// NUMFORGE: no arguments; the exit code is 0 in every case.
#include <cstdio>

#include "numforge/numforge.h"

int main() {
  zun::CompileConferences(stdout);
  std::fflush(stdout);
  return 0;
}
