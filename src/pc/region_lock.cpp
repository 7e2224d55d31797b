#include "pc/region_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zun {
namespace {

bool SetLock(int fd, short type, long offset, long length, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  fl.l_pid = 0;  // open-file-description locks require it
  int rc;
  do {
    rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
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

RegionLock::RegionLock(FILE* file, long offset, long length, RegionLockKind kind) {
  if (!file || length <= 0) return;
  int fd = fileno(file);
  if (!SetLock(fd, kind == RegionLockKind::kWrite ? F_WRLCK : F_RDLCK, offset, length, true))
    return;
  fd_ = fd;
  offset_ = offset;
  length_ = length;
}

RegionLock::RegionLock(RegionLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), offset_(other.offset_), length_(other.length_) {}

RegionLock& RegionLock::operator=(RegionLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    offset_ = other.offset_;
    length_ = other.length_;
  }
  return *this;
}

void RegionLock::Release() {
  if (fd_ < 0) return;
  SetLock(fd_, F_UNLCK, offset_, length_, false);
  fd_ = -1;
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
  RegionLock lock(file, offset, long(length), RegionLockKind::kRead);
  return ReadRecordAt(file, offset, bytes, length);
}

bool WriteRecordLocked(FILE* file, long offset, const void* bytes, size_t length) {
  RegionLock lock(file, offset, long(length), RegionLockKind::kWrite);
  return WriteRecordAt(file, offset, bytes, length);
}

}  // namespace zun
