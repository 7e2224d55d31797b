// Making a starter board: a directory with every file a node needs to run, built from
// the data in the source tree's board/ folder.
#pragma once
#include <string>

namespace zun {

struct BoardOptions {
  std::string directory;   // the board directory, created when missing
  std::string data_dir;    // the board/ data folder
  int nodes = 1;           // ZUN1.CNF .. ZUN<nodes>.CNF
  std::string sysop_name;  // record 1's name; empty: SysopName of the configuration
  std::string password;    // the sysop's password; empty: one is made up
};

struct BoardResult {
  std::string sysop_name;
  std::string password;        // the password set for record 1 (empty: record kept)
  bool user_file_made = false;
};

// Makes what is missing and never overwrites a file the board already has, so running
// it again over a live board adds new nodes' files and leaves the sysop's edits alone.
// False with a message when something cannot be made.
bool CreateBoard(const BoardOptions& options, BoardResult* result, std::string* error);

}  // namespace zun
