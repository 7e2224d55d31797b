// Callers for the tests and their records in ZUN.USR.
#pragma once
#include <cstdint>
#include <string>

#include "shared/user_record.h"
#include "support/test_board.h"

namespace zun {

// JOHN DOE of Springfield: level 20, five calls, 45 minutes left, help level 1, base 0,
// password X. A fixture whose caller differs says how.
UserRecord SampleCaller();

// The record as ZUN.USR holds it.
std::string PackedUser(const UserRecord& user);
// The session's caller: CurrentUser and UserNumber, and ZUN.USR with the record as
// record `number` (any records before it zero).
void SetSessionCaller(const TestBoard& board, const UserRecord& user, int16_t number);
// Record n (1-based) of the board's ZUN.USR; an empty record when there is none.
UserRecord UserOnDisk(const TestBoard& board, int n = 1);

}  // namespace zun
