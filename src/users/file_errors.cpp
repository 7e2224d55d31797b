#include "users/file_errors.h"

#include <cerrno>

#include "pc/dosfs.h"
#include "pc/runtime_error.h"

namespace zun {
namespace {
constexpr int kRuntimeErrorPathNotFound = 3;
constexpr int kRuntimeErrorAccessDenied = 5;
}  // namespace

int OpenErrorNumber() {
  switch (errno) {
    case ENOENT: return kRuntimeErrorFileNotFound;
    case ENOTDIR: return kRuntimeErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kRuntimeErrorAccessDenied;
    default: return kRuntimeErrorReadFault;
  }
}

FILE* OpenUserFileOrStop(const std::string& name, const char* mode) {
  errno = 0;
  FILE* file = DosOpen(name, mode);
  if (!file) RuntimeError(OpenErrorNumber());
  return file;
}

}  // namespace zun
