#include "useredit/user_file.h"

#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "pc/runtime_error.h"
#include "shared/first_password.h"

namespace zun {
namespace {

constexpr const char* kUserFileName = "ZUN.USR";

}  // namespace

void OpenUserFile(UserFile& users) {
  users.file = DosOpen(kUserFileName, "r+b");
  if (!users.file) RuntimeError(OpenErrorNumber());
}

void CloseUserFile(UserFile& users) {
  users.file.Close();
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
  if (number < 1 || !ReadRecordLocked(users.file, UserRecordOffset(number), bytes, sizeof bytes))
    RuntimeError(kRuntimeErrorReadFault);
  return UnpackUser(bytes);
}

void ChangeUserRecord(UserFile& users, long number, void (*change)(UserRecord&, const std::string&),
                      const std::string& typed) {
  if (number < 1) RuntimeError(kRuntimeErrorWriteFault);
  long offset = UserRecordOffset(number);
  // Without lock support the edit still goes through, as it would on a DOS share.
  RegionLock lock(users.file, offset, long(kUserRecordSize), RegionLockKind::kWrite);
  uint8_t bytes[kUserRecordSize];
  if (!ReadRecordAt(users.file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorReadFault);
  UserRecord user = UnpackUser(bytes);
  std::string old_password = user.Password;
  change(user, typed);
  PackUser(user, bytes);
  if (!WriteRecordAt(users.file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorWriteFault);
  ForgetFirstPasswordWhenChanged(int(number), old_password, user.Password);
}

}  // namespace zun
