// useredit: browse, search and edit the records of ZUN.USR in the current directory,
// one line of standard input per command, output on standard output. Every field edit
// is written to the file at once. Users.Idx is neither read nor written.
#pragma once

namespace zun {

// Runs the editor to its end (the Q command or the end of input) and gives the exit
// code, 0; a missing or unusable ZUN.USR ends the program with the run-time I/O error
// report instead.
int RunUserEditor();

}  // namespace zun
