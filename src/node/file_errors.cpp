#include "node/file_errors.h"

#include "pc/dosfs.h"
#include "pc/runtime_error.h"

namespace zun {

DosFile OpenUserFileOrStop(const std::string& name, const char* mode) {
  DosFile file = DosOpen(name, mode);
  if (!file) RuntimeError(OpenErrorNumber());
  return file;
}

}  // namespace zun
