#include "support/test_board.h"

#include <stdlib.h>
#include <unistd.h>

namespace zun {
namespace {

std::string DriveVariable(char letter) { return std::string("ZUN_DRIVE_") + letter; }

std::string SharedBoard() {
  const char* shared = getenv(kSharedBoardVariable);
  return shared ? shared : "";
}

}  // namespace

TestBoard::TestBoard(const std::string& prefix) : BoardDir(prefix, SharedBoard()) {
  if (path().empty()) {
    ADD_FAILURE() << "cannot make a board for " << prefix;
    return;
  }
  char old[4096];
  if (getcwd(old, sizeof old))
    old_dir_ = old;
  else
    ADD_FAILURE() << "no current directory to come back to";
  if (chdir(path().c_str()) != 0) {
    ADD_FAILURE() << "cannot enter " << path();
    return;
  }
  setenv("ZUN_DRIVE_C", path().c_str(), 1);
  ready_ = !old_dir_.empty();
}

TestBoard::~TestBoard() {
  unsetenv("ZUN_DRIVE_C");
  for (char letter : drives_) unsetenv(DriveVariable(letter).c_str());
  if (path().empty()) return;
  if (owned()) unsetenv(kSharedBoardVariable);
  // Out of the board before BoardDir removes it.
  if (!old_dir_.empty() && chdir(old_dir_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_dir_;
}

void TestBoard::MapDrive(char letter, const std::string& folder) {
  std::string dir = path();
  if (!folder.empty()) {
    MakeFolder(folder);
    dir += "/" + folder;
  }
  setenv(DriveVariable(letter).c_str(), dir.c_str(), 1);
  drives_.push_back(letter);
}

void TestBoard::ShareWithChild() const { setenv(kSharedBoardVariable, path().c_str(), 1); }

}  // namespace zun
