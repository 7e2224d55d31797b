// NUMFORGE: compiles CNUMS.TXT of the current directory into CNUMS.DAT; the exit code
// is 0 in every case. Any argument asks for the usage text instead, and nothing is
// compiled then.
#include <cstdio>

#include "numforge/numforge.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("Usage: NUMFORGE\n"
               "Run in a board directory: compiles CNUMS.TXT (the message bases the read\n"
               "prompt offers in turn) into CNUMS.DAT. Run it after every change to\n"
               "CNUMS.TXT; nodes read the new list at their next session.\n",
               stdout);
    return 0;
  }
  zun::CompileConferences(stdout);
  std::fflush(stdout);
  return 0;
}
