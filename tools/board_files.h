// Making a starter board: a directory with every file a node needs to run, built from
// the data in the source tree's board/ folder.
#pragma once
#include <string>

namespace zun {

struct BoardOptions {
  std::string directory;   // the board directory, created when missing
  std::string data_dir;    // the board/ data folder
  int nodes = 1;           // ZUN1.CNF .. ZUN<nodes>.CNF
};

// False with a message when something cannot be made; files already there are replaced
// only when they are the creator's own (configuration, data copies).
bool CreateBoard(const BoardOptions& options, std::string* error);

}  // namespace zun
