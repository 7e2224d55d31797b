// The sysop's keys while InputLine waits; not part of the subsystem's contract.
#pragma once

namespace zun {

enum class SysopKeyResult {
  kNotSysopKey,  // the key is none of the sysop's
  kHandled,      // the key did its work (or nothing, under "/Z"); input goes on
  kLineEnded,    // the key ended the line being typed
};

// Runs the sysop key with this extended code (second code x 256), if it is one.
SysopKeyResult RunSysopKey(int key);

// F1 and F2: the caller is thrown off (F2 also locks the caller out); never returns.
[[noreturn]] void InstantLogoff();
[[noreturn]] void InstantLockout();

}  // namespace zun
