// DOS region locking on a shared file (ZUN.USR, the message bases), so that a reader
// never sees a record half written by another process (a node's save, the editor's
// edit).
//
// A lock belongs to the open file it was taken on (an open-file-description lock), not
// to the process: closing some other stream on the same file keeps it, and two opens of
// one file in the same process exclude each other as two nodes do. It is held by a
// RegionLock and released when that goes out of scope; declared after the file it
// locks, it is released before the file is closed.
#pragma once
#include <cstddef>
#include <cstdio>

namespace zun {

enum class RegionLockKind { kRead, kWrite };

class RegionLock {
 public:
  RegionLock() = default;
  // Waits until the range [offset, offset + length) of the open file can be locked.
  // Nothing is held (held() false) when the file does not support locks or the wait
  // failed; callers then go on unguarded, as on a DOS machine without SHARE.
  RegionLock(FILE* file, long offset, long length, RegionLockKind kind);
  ~RegionLock() { Release(); }
  RegionLock(RegionLock&& other) noexcept;
  RegionLock& operator=(RegionLock&& other) noexcept;
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Releases the range now (before the stream is closed, say); harmless when not held.
  void Release();

 private:
  int fd_ = -1;
  long offset_ = 0;
  long length_ = 0;
};

// Whole-record I/O at an offset without taking a lock, for use while holding one (a
// read-compare-write under one write lock). The stream is flushed first and its buffer
// is not used, so a stale buffer never serves a read. False unless all bytes moved.
bool ReadRecordAt(FILE* file, long offset, void* bytes, size_t length);
bool WriteRecordAt(FILE* file, long offset, const void* bytes, size_t length);

// The same, each under its own lock of the range: the way to read or write one whole
// record when nothing else needs to happen under the lock. A file system that refuses
// locks still gets the transfer. Do not call these while holding a lock on the same
// range through the same stream: locks of one open file do not nest, and the inner
// release would release the outer lock.
bool ReadRecordLocked(FILE* file, long offset, void* bytes, size_t length);
bool WriteRecordLocked(FILE* file, long offset, const void* bytes, size_t length);

}  // namespace zun
