#include "shared/record_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zun {
namespace {

bool SetLock(int fd, short type, long offset, long length, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  int rc;
  do {
    rc = fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// pread/pwrite until done, so a short transfer is never taken for a whole record.
template <typename Op, typename Ptr>
bool TransferAll(Op op, int fd, Ptr bytes, size_t length, long offset) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = op(fd, bytes + done, length - done, off_t(offset + long(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool LockRecord(RecordLock& lock, FILE* file, long offset, long length, RecordLockKind kind) {
  lock = RecordLock{};
  if (!file || length <= 0) return false;
  int fd = fileno(file);
  if (!SetLock(fd, kind == RecordLockKind::Write ? F_WRLCK : F_RDLCK, offset, length, true))
    return false;
  lock.fd = fd;
  lock.offset = offset;
  lock.length = length;
  return true;
}

void UnlockRecord(RecordLock& lock) {
  if (lock.fd < 0) return;
  SetLock(lock.fd, F_UNLCK, lock.offset, lock.length, false);
  lock = RecordLock{};
}

bool ReadRecordAt(FILE* file, long offset, void* bytes, size_t length) {
  if (!file || std::fflush(file) != 0) return false;
  return TransferAll(pread, fileno(file), static_cast<char*>(bytes), length, offset);
}

bool WriteRecordAt(FILE* file, long offset, const void* bytes, size_t length) {
  if (!file || std::fflush(file) != 0) return false;
  return TransferAll(pwrite, fileno(file), static_cast<const char*>(bytes), length, offset);
}

bool ReadRecordLocked(FILE* file, long offset, void* bytes, size_t length) {
  RecordLock lock;
  bool locked = LockRecord(lock, file, offset, long(length), RecordLockKind::Read);
  bool ok = ReadRecordAt(file, offset, bytes, length);
  if (locked) UnlockRecord(lock);
  return ok;
}

bool WriteRecordLocked(FILE* file, long offset, const void* bytes, size_t length) {
  RecordLock lock;
  bool locked = LockRecord(lock, file, offset, long(length), RecordLockKind::Write);
  bool ok = WriteRecordAt(file, offset, bytes, length);
  if (locked) UnlockRecord(lock);
  return ok;
}

}  // namespace zun
