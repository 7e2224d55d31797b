// The sample caller of the tests and the benchmarks, and callers put into a board's
// ZUN.USR and Users.Idx and read back from there. A test whose caller differs starts
// from SampleCaller() and says how.
#pragma once
#include <string>
#include <vector>

#include "harness/board_dir.h"
#include "shared/user_record.h"

namespace zun {

// JOHN DOE of Springfield: level 20, five calls, 45 minutes left, help level 1, base 0,
// password X (as it stands in the record: not scrambled).
UserRecord SampleCaller();

// The record as ZUN.USR holds it.
std::string PackedUser(const UserRecord& user);
// Appends the callers to ZUN.USR and their lines to Users.Idx, numbered on from the
// records already there; one write per file, so thousands of callers cost nothing.
void AppendUsers(const BoardDir& board, const std::vector<UserRecord>& users);
// The same for one caller; its record number.
int AddCaller(const BoardDir& board, const UserRecord& user);
int RecordCount(const BoardDir& board);
// Record n (1-based) of the board's ZUN.USR; an empty record when there is none.
UserRecord UserOnDisk(const BoardDir& board, int n = 1);

}  // namespace zun
