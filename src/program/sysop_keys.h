// The table of the sysop's keys: the chat, the shell, the batch keys and the rest.
#pragma once

#include "term/sysop_keys.h"

namespace zun {

// Runs the sysop key with this extended code (second code x 256), if it is one.
SysopKeyResult RunSysopKey(int key);

}  // namespace zun
