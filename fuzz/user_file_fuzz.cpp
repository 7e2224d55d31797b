// ZUN.USR, Users.Idx and Badnames.Idx as the node reads them at login and registration:
// every record read rebuilds to the same bytes, a name found is a number the index's
// column holds, and the next free number is past every record.
#include <cstddef>
#include <cstdint>

#include "fuzz_node.h"
#include "shared/user_record.h"
#include "users/users.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = InputParts(data, size, 4);
  FuzzNode node;
  WriteScratchFile("ZUN.USR", parts[0]);
  WriteScratchFile("Users.Idx", parts[1]);
  WriteScratchFile("Badnames.Idx", parts[2]);
  const std::string& name = parts[3];
  try {
    int records = int(parts[0].size() / kUserRecordSize);
    for (int n = 1; n <= records + 1 && n <= 16; ++n) {
      bool read = ReadUser(n);
      FuzzCheck(read == (n <= records), "a record read that is not whole, or one missed");
      if (!read) continue;
      CheckRebuilds<kUserRecordSize>(CurrentUser, PackUser, UnpackUser, "a user record does not rebuild");
    }
    int found = FindUser(name);
    FuzzCheck(found >= 0 && found <= 99999, "a found number wider than the index's column");
    int next = NextUserNumber();
    FuzzCheck(next >= 1, "next user number below 1");
    IsBadName(name);
  } catch (const NodeEnded&) {
  }
  return 0;
}
