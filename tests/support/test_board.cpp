#include "support/test_board.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zun {
namespace {

std::string DriveVariable(char letter) { return std::string("ZUN_DRIVE_") + letter; }

}  // namespace

TestBoard::TestBoard(const std::string& prefix) {
  if (const char* shared = getenv(kSharedBoardVariable); shared && *shared) {
    path_ = shared;
    owned_ = false;
  } else {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) {
      ADD_FAILURE() << "cannot make a board like " << tmpl;
      return;
    }
    path_ = tmpl;
  }
  char old[4096];
  if (getcwd(old, sizeof old))
    old_dir_ = old;
  else
    ADD_FAILURE() << "no current directory to come back to";
  if (chdir(path_.c_str()) != 0) {
    ADD_FAILURE() << "cannot enter " << path_;
    return;
  }
  setenv("ZUN_DRIVE_C", path_.c_str(), 1);
  ready_ = !old_dir_.empty();
}

TestBoard::~TestBoard() {
  unsetenv("ZUN_DRIVE_C");
  for (char letter : drives_) unsetenv(DriveVariable(letter).c_str());
  if (path_.empty()) return;
  if (owned_) unsetenv(kSharedBoardVariable);
  if (!old_dir_.empty() && chdir(old_dir_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_dir_;
  if (!owned_) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) ADD_FAILURE() << "cannot remove " << path_ << ": " << error.message();
}

void TestBoard::MapDrive(char letter, const std::string& folder) {
  std::string dir = path_;
  if (!folder.empty()) {
    MakeFolder(folder);
    dir += "/" + folder;
  }
  setenv(DriveVariable(letter).c_str(), dir.c_str(), 1);
  drives_.push_back(letter);
}

void TestBoard::MakeFolder(const std::string& name) const {
  std::error_code error;
  std::filesystem::create_directories(path_ + "/" + name, error);
  if (error) ADD_FAILURE() << "cannot make " << name << " on the board: " << error.message();
}

void TestBoard::Write(const std::string& name, const std::string& bytes) const {
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) MakeFolder(name.substr(0, slash));
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

std::string TestBoard::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool TestBoard::Exists(const std::string& name) const {
  return access((path_ + "/" + name).c_str(), F_OK) == 0;
}

void TestBoard::ShareWithChild() const { setenv(kSharedBoardVariable, path_.c_str(), 1); }

}  // namespace zun
