// Badnames.Idx: name parts a new caller may not use, one per line, "_" for a blank.
#include <string>

#include "node/file_errors.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/text.h"
#include "users/users.h"

namespace zun {

bool IsBadName(const std::string& name) {
  std::string upper = UpperStr(name);
  DosTextReader reader;
  StartText(reader, OpenUserFileOrStop("Badnames.Idx", "rb"));
  std::string line;
  bool bad = false;
  while (!bad && ReadTextLine(reader, line)) {
    if (line.empty()) continue;
    std::string part = UpperStr(line);
    for (char& c : part)
      if (c == '_') c = ' ';
    bad = upper.find(part) != std::string::npos;
  }
  if (TextReadFailed(reader)) RuntimeError(kRuntimeErrorReadFault);
  return bad;
}

}  // namespace zun
