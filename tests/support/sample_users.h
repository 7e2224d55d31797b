// The session's caller for the unit tests; the sample caller and ZUN.USR's records are
// the harness's (harness/sample_callers.h).
#pragma once
#include <cstdint>

#include "harness/sample_callers.h"
#include "support/test_board.h"

namespace zun {

// The session's caller: CurrentUser and UserNumber, and ZUN.USR with the record as
// record `number` (any records before it zero).
void SetSessionCaller(const TestBoard& board, const UserRecord& user, int16_t number);

}  // namespace zun
