// The registration lock on Users.Idx, and the handle the index operations share with it.
#include <cstdio>

#include "pc/region_lock.h"
#include "pc/runtime_error.h"
#include "users/file_errors.h"
#include "users/index_file.h"
#include "users/users.h"

namespace zun {
namespace {

FILE* held_file = nullptr;
RegionLock held_lock;
int held_depth = 0;

}  // namespace

FILE* OpenUserIndex() {
  if (held_file) return held_file;
  return OpenUserFileOrStop(kUserIndexName, "r+b");
}

void CloseUserIndex(FILE* file) {
  if (file == held_file) return;
  if (std::fclose(file) != 0) RuntimeError(kRuntimeErrorWriteFault);
}

void LockUserIndex() {
  if (held_depth++ > 0) return;
  held_file = OpenUserFileOrStop(kUserIndexName, "r+b");
  // Every node locks the same first byte, which works as a mutex whatever the file
  // holds (even nothing). Without lock support registration goes on unguarded, as on
  // DOS.
  held_lock = RegionLock(held_file, 0, 1, RegionLockKind::Write);
}

void UnlockUserIndex() {
  if (held_depth == 0 || --held_depth > 0) return;
  held_lock.Release();
  FILE* file = held_file;
  held_file = nullptr;
  CloseUserIndex(file);
}

}  // namespace zun
