// The current directory: finding a program there in any case, as DOS does, and
// noting and restoring it around the DOS shell and doors; the environment they get.
#include <dirent.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/command_com.h"
#include "pc/command_com_internal.h"

namespace zun {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string FindInCurrentDirectory(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  if (IsRegularFile(name)) return name;
  DIR* dir = opendir(".");
  if (!dir) return "";
  std::string found;
  while (struct dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0 && IsRegularFile(entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string DosGetCurrentDirectory() {
  char buf[4096];
  if (getcwd(buf, sizeof buf)) return buf;
  return "";
}

bool DosSetCurrentDirectory(const std::string& directory) {
  return !directory.empty() && chdir(directory.c_str()) == 0;
}

void DosSetEnvironment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace zun
