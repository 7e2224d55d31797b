// M<n>.LMR: one 4-byte LastRead number per UserNumber. A base made for fewer users than
// the user file holds has no record for the later callers: theirs reads 0, and writing
// it first extends the file with zero records.
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "pc/runtime_error.h"
#include "shared/bytes.h"
#include "users/users.h"

namespace zun {
namespace {

std::string LastReadFile(int32_t base) { return BaseFileName(BaseText(base), ".LMR"); }

long CallerOffset() { return long(UserNumber) * long(kLastReadSize); }

int32_t ReadCallerRecord(FILE* file) {
  uint8_t bytes[kLastReadSize];
  if (UserNumber < 0 || !ReadRecordLocked(file, CallerOffset(), bytes, sizeof bytes)) return 0;
  return GetI32(bytes);
}

}  // namespace

int32_t ReadLastRead(int32_t base) {
  DosFile file = DosOpen(LastReadFile(base), "rb");
  if (!file) return 0;
  return ReadCallerRecord(file);
}

int32_t ReadLastReadChecked(int32_t base) {
  DosFile file = DosOpen(LastReadFile(base), "rb");
  if (!file) RuntimeError(OpenErrorNumber());
  return ReadCallerRecord(file);
}

void WriteLastRead(int32_t base, int32_t number) {
  if (UserNumber < 0) return;
  DosFile file = DosOpen(LastReadFile(base), "r+b");
  if (!file) return;
  uint8_t bytes[kLastReadSize];
  PutI32(bytes, number);
  // Under one lock of the whole file, so a node extending it never writes its zeros over
  // a record another node has just added.
  RegionLock lock(file, 0, LONG_MAX, RegionLockKind::kWrite);
  std::optional<long> size = FileSize(file);
  if (!size) return;
  long end = *size / long(kLastReadSize) * long(kLastReadSize);
  bool ok = true;
  if (end < CallerOffset()) {
    std::vector<uint8_t> zeros(size_t(CallerOffset() - end), 0);
    ok = WriteRecordAt(file, end, zeros.data(), zeros.size());
  }
  ok = ok && WriteRecordAt(file, CallerOffset(), bytes, sizeof bytes);
  // A full disk: the pointers stay as they were rather than end in part of one.
  if (!ok) TruncateFile(file, *size);
}

}  // namespace zun
