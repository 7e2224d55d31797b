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

// Whole-record I/O at an offset without taking a lock, for use while holding one (a
// read-compare-write under one write lock). The stream is flushed first and its buffer
// is not used, so a stale buffer never serves a read. False unless all bytes moved.
bool ReadRecordAt(FILE* file, long offset, void* bytes, size_t length);
bool WriteRecordAt(FILE* file, long offset, const void* bytes, size_t length);

// The same, each under its own lock of the range: the way to read or write one whole
// record when nothing else needs to happen under the lock. A file system that refuses
// locks still gets the transfer. Do not call these while holding a lock on the same
// range: POSIX locks do not nest, and the inner unlock would release the outer lock.
bool ReadRecordLocked(FILE* file, long offset, void* bytes, size_t length);
bool WriteRecordLocked(FILE* file, long offset, const void* bytes, size_t length);

}  // namespace zun
