// The sysop's keys while InputLine waits; not part of the subsystem's contract. Their
// table reaches the chat, the doors and the shell, so it lives at the program's top,
// which gives it to InputLine here.
#pragma once

namespace zun {

enum class SysopKeyResult {
  kNotSysopKey,  // the key is none of the sysop's
  kHandled,      // the key did its work (or nothing, under "/Z"); input goes on
  kLineEnded,    // the key ended the line being typed
};

// The table InputLine asks for each extended key (second code x 256); without one no
// key is the sysop's.
void SetSysopKeys(SysopKeyResult (*run_sysop_key)(int key));
// The key through that table: what every reader of the local keyboard asks first.
SysopKeyResult TakeSysopKey(int key);

// F1 and F2: the caller is thrown off (F2 also locks the caller out); never returns.
[[noreturn]] void InstantLogoff();
[[noreturn]] void InstantLockout();

}  // namespace zun
