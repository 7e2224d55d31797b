#include "useredit/user_file.h"

#include <cerrno>

#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/record_lock.h"

namespace zun {
namespace {

constexpr const char* kUserFileName = "ZUN.USR";
constexpr int kRuntimeErrorPathNotFound = 3;
constexpr int kRuntimeErrorAccessDenied = 5;

int OpenErrorNumber(int error) {
  switch (error) {
    case ENOENT: return kRuntimeErrorFileNotFound;
    case ENOTDIR: return kRuntimeErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kRuntimeErrorAccessDenied;
    default: return kRuntimeErrorReadFault;
  }
}

long OffsetOf(long number) { return (number - 1) * long(kUserRecordSize); }

}  // namespace

void OpenUserFile(UserFile& users) {
  errno = 0;
  users.file = DosOpen(kUserFileName, "r+b");
  if (!users.file) RuntimeError(OpenErrorNumber(errno));
}

void CloseUserFile(UserFile& users) {
  if (users.file) std::fclose(users.file);
  users.file = nullptr;
}

long UserCount(UserFile& users) {
  if (std::fflush(users.file) != 0 || std::fseek(users.file, 0, SEEK_END) != 0)
    RuntimeError(kRuntimeErrorReadFault);
  long size = std::ftell(users.file);
  if (size < 0) RuntimeError(kRuntimeErrorReadFault);
  return size / long(kUserRecordSize);
}

UserRecord ReadUserRecord(UserFile& users, long number) {
  uint8_t bytes[kUserRecordSize];
  if (number < 1 || !ReadRecordLocked(users.file, OffsetOf(number), bytes, sizeof bytes))
    RuntimeError(kRuntimeErrorReadFault);
  return UnpackUser(bytes);
}

void ChangeUserRecord(UserFile& users, long number, void (*change)(UserRecord&, const std::string&),
                      const std::string& typed) {
  if (number < 1) RuntimeError(kRuntimeErrorWriteFault);
  long offset = OffsetOf(number);
  RecordLock lock;
  // Without lock support the edit still goes through, as it would on a DOS share.
  bool locked = LockRecord(lock, users.file, offset, long(kUserRecordSize), RecordLockKind::Write);
  uint8_t bytes[kUserRecordSize];
  if (!ReadRecordAt(users.file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorReadFault);
  UserRecord user = UnpackUser(bytes);
  change(user, typed);
  PackUser(user, bytes);
  if (!WriteRecordAt(users.file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorWriteFault);
  if (locked) UnlockRecord(lock);
}

}  // namespace zun
