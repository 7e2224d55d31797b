#include "shared/first_password.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zun {

bool WriteFirstPasswordFile(const std::string& board_dir, const std::string& name, const std::string& password) {
  namespace fs = std::filesystem;
  fs::path path = fs::path(board_dir) / kFirstPasswordFile;
  fs::path temp = path;
  temp += ".new";
  std::string text = "The sysop's account of this board is record 1 of ZUN.USR:\n  name     " + name +
                     "\n  password " + password +
                     "\nThis file is removed when that password is changed (useredit, field 6, or at the\n"
                     "board with the caller's own information).\n";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Owner-only before the password goes in, so no one else ever reads it.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (!ec) out << text;
    if (ec || !out.flush()) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (!ec) return true;
  fs::remove(temp, ec);
  return false;
}

void ForgetFirstPasswordWhenChanged(int record, const std::string& old_password, const std::string& new_password) {
  if (record == 1 && old_password != new_password) std::remove(kFirstPasswordFile);
}

}  // namespace zun
