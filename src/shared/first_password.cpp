#include "shared/first_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zun {

bool WriteFirstPasswordFile(const std::string& board_dir, const std::string& name, const std::string& password) {
  std::string path = board_dir + "/" + kFirstPasswordFile;
  std::string text = "The sysop's account of this board is record 1 of ZUN.USR:\n  name     " + name +
                     "\n  password " + password +
                     "\nThis file is removed when that password is changed (useredit, field 6, or at the\n"
                     "board with the caller's own information).\n";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
  return close(fd) == 0 && ok;
}

void ForgetFirstPasswordWhenChanged(int record, const std::string& old_password, const std::string& new_password) {
  if (record == 1 && old_password != new_password) unlink(kFirstPasswordFile);
}

}  // namespace zun
