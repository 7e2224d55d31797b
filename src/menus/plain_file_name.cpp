// The check on file names a caller types (text files, help topics, menus).
#include <string>

#include "menus/menus.h"

namespace zun {

bool IsPlainFileName(const std::string& name) {
  // A drive letter or a directory of either separator could reach any file of the
  // machine; ".." could climb out of the board's directory.
  return name.find_first_of(":\\/") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace zun
