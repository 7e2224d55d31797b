// Byte-range locks on one record of a shared file (ZUN.USR), so that a reader never
// sees a record half written by another process (a node's save, the editor's edit).
// These are POSIX record locks: they are held per process, and closing any stream on
// the file in this process releases them.
#pragma once
#include <cstddef>
#include <cstdio>

namespace zun {

enum class RecordLockKind { Read, Write };

struct RecordLock {
  int fd = -1;  // -1: nothing held
  long offset = 0;
  long length = 0;
};

// Waits until the range [offset, offset + length) of the open file can be locked.
// False (and nothing held) when the file does not support locks or the wait failed.
bool LockRecord(RecordLock& lock, FILE* file, long offset, long length, RecordLockKind kind);
void UnlockRecord(RecordLock& lock);

// Whole-record I/O under the lock, straight at the offset (the stream is flushed first
// and its buffer is not used, so a stale buffer never serves a read). Each returns
// false unless all length bytes were transferred.
bool ReadRecordLocked(FILE* file, long offset, void* bytes, size_t length);
bool WriteRecordLocked(FILE* file, long offset, const void* bytes, size_t length);

}  // namespace zun
