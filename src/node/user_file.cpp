// ZUN.USR: reading a caller's record, saving it back with the name guard, and
// registration's write of a new record. Every record moves whole under a record lock,
// so neither another node nor the editor ever sees one half written.
#include <climits>
#include <cstdio>
#include <optional>

#include "node/current_user.h"
#include "node/file_errors.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "pc/runtime_error.h"
#include "shared/first_password.h"

namespace zun {
namespace {

constexpr const char* kUserFileName = "ZUN.USR";

long SizeOrStop(FILE* file) {
  std::optional<long> size = FileSize(file);
  if (!size) RuntimeError(kRuntimeErrorReadFault);
  return *size;
}

void CloseOrStop(DosFile& file) {
  if (!file.Close()) RuntimeError(kRuntimeErrorWriteFault);
}

void (*save_refusal)() = nullptr;

[[noreturn]] void RefuseSave() {
  if (save_refusal) save_refusal();
  EndNode(0);
}

}  // namespace

void SetSaveRefusal(void (*refuse)()) { save_refusal = refuse; }

bool ReadUser(int n) {
  if (n < 1) return false;
  DosFile file = OpenUserFileOrStop(kUserFileName, "r+b");
  long offset = UserRecordOffset(n);
  // A record cut short at the end of the file is no record.
  if (offset + long(kUserRecordSize) > SizeOrStop(file)) return false;
  uint8_t bytes[kUserRecordSize];
  if (!ReadRecordLocked(file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorReadFault);
  file.Close();
  CurrentUser = UnpackUser(bytes);
  return true;
}

void SaveUser() {
  if (UserNumber == 0) return;
  CurrentUser.LastCall = DateStr();
  if (UserNumber < 0) RefuseSave();
  DosFile file = OpenUserFileOrStop(kUserFileName, "r+b");
  long offset = UserRecordOffset(UserNumber);
  // One write lock over the compare and the write, so nobody changes the record between.
  RegionLock lock(file, offset, long(kUserRecordSize), RegionLockKind::kWrite);
  long size = SizeOrStop(file);
  uint8_t bytes[kUserRecordSize];
  bool refused = false;
  std::string stored_password = CurrentUser.Password;
  if (offset > size) {
    // Writing there would leave a gap of undefined records before this one.
    refused = true;
  } else if (offset < size) {
    if (!ReadRecordAt(file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorReadFault);
    UserRecord stored = UnpackUser(bytes);
    refused = stored.Name != CurrentUser.Name;
    stored_password = stored.Password;
  }
  if (refused) {
    // Let go of both before the refusal, which ends the session.
    lock.Release();
    file.Close();
    RefuseSave();
  }
  PackUser(CurrentUser, bytes);
  if (!WriteRecordAt(file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorWriteFault);
  lock.Release();
  CloseOrStop(file);
  ForgetFirstPasswordWhenChanged(UserNumber, stored_password, CurrentUser.Password);
}

void LockOutCaller() {
  CurrentUser.Lockout = 1;
  if (UserNumber != 0 || NamedUserNumber < 1) return;
  DosFile file = OpenUserFileOrStop(kUserFileName, "r+b");
  long offset = UserRecordOffset(NamedUserNumber);
  RegionLock lock(file, offset, long(kUserRecordSize), RegionLockKind::kWrite);
  uint8_t bytes[kUserRecordSize];
  // The record read at the name prompt, unless the editor renamed it since.
  if (offset + long(kUserRecordSize) <= SizeOrStop(file) && ReadRecordAt(file, offset, bytes, sizeof bytes)) {
    UserRecord named = UnpackUser(bytes);
    if (named.Name == CurrentUser.Name) {
      named.Lockout = 1;
      PackUser(named, bytes);
      if (!WriteRecordAt(file, offset, bytes, sizeof bytes)) RuntimeError(kRuntimeErrorWriteFault);
    }
  }
  lock.Release();
  CloseOrStop(file);
}

bool WriteNewUser(int n, const UserRecord& user) {
  if (n < 1) return false;
  DosFile file = OpenUserFileOrStop(kUserFileName, "r+b");
  long offset = UserRecordOffset(n);
  RegionLock lock(file, offset, long(kUserRecordSize), RegionLockKind::kWrite);
  long size = SizeOrStop(file);
  bool written = offset <= size;
  if (written) {
    uint8_t bytes[kUserRecordSize];
    PackUser(user, bytes);
    written = WriteRecordAt(file, offset, bytes, sizeof bytes);
    // A full disk took part of the record: the file goes back to what it held.
    if (!written) TruncateFile(file, size);
  }
  lock.Release();
  return file.Close() && written;
}

void CutUserFile(int records) {
  DosFile file = OpenUserFileOrStop(kUserFileName, "r+b");
  long size = UserRecordOffset(records + 1);
  RegionLock lock(file, size, LONG_MAX - size, RegionLockKind::kWrite);
  if (SizeOrStop(file) > size) TruncateFile(file, size);
}

}  // namespace zun
