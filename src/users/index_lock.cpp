// The registration lock on Users.Idx, held on a handle of its own.
#include "node/file_errors.h"
#include "pc/region_lock.h"
#include "users/index_file.h"
#include "users/users.h"

namespace zun {
namespace {

DosFile held_file;
RegionLock held_lock;
int held_depth = 0;

}  // namespace

DosFile OpenUserIndex() { return OpenUserFileOrStop(kUserIndexName, "r+b"); }

void LockUserIndex() {
  if (held_depth++ > 0) return;
  held_file = OpenUserIndex();
  // Every node locks the same first byte, which works as a mutex whatever the file
  // holds (even nothing). Without lock support registration goes on unguarded, as on
  // DOS.
  held_lock = RegionLock(held_file, 0, 1, RegionLockKind::kWrite);
}

void UnlockUserIndex() {
  if (held_depth == 0 || --held_depth > 0) return;
  held_lock.Release();
  held_file.Close();
}

}  // namespace zun
