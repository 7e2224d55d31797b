// One record on the screen: a header with its number and the 20 numbered fields.
#pragma once
#include "shared/user_record.h"

namespace zun {

void ShowUserRecord(long number, const UserRecord& user);

}  // namespace zun
