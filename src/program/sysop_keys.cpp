// The sysop's keys while InputLine waits: one table entry per key.
#include <cstdint>

#include "chat/chat.h"
#include "external/external.h"
#include "node/node.h"
#include "pc/keyboard.h"
#include "program/sysop_keys.h"
#include "term/input_internal.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// A key's work; true when it ends the line being typed.
using SysopKeyAction = bool (*)();

struct SysopKey {
  int code;
  bool off_under_z;       // "/Z" in the command tail disables the key
  SysopKeyAction action;  // nullptr: the key does nothing yet
};

// A toggle key leaves the line being typed as it is.
bool Toggle(bool& toggle) {
  FlipStatusToggle(toggle);
  return false;
}

bool AddMinutes(int minutes) {
  CurrentUser.TimeLeft = int16_t(CurrentUser.TimeLeft + minutes);
  return false;
}

bool SetLevel(int level) {
  CurrentUser.SecLevel = int16_t(level);
  RefreshStatusLinesWithNumber();
  return false;
}

const SysopKey kSysopKeys[] = {
    {kKeyF1, true, []() -> bool { InstantLogoff(); }},
    {kKeyF2, true, []() -> bool { InstantLockout(); }},
    // F3 and F4 hand the caller to F3.BAT / F4.BAT (LOGOFF and LOCKOUT batch files).
    {kKeyF3, true, []() -> bool { SendToLogoffBatch(); }},
    {kKeyF4, true, []() -> bool { SendToLockoutBatch(); }},
    {kKeyF5, false, [] { return Toggle(NodeState.PrinterToggle); }},
    {kKeyF6, false, [] { return Toggle(NodeState.KeyboardLock); }},
    {kKeyF7, false, [] { return Toggle(NodeState.AlarmToggle); }},
    {kKeyF8, false, [] { return Toggle(NodeState.AvailableToggle); }},
    // F9 is the DOS shell, after which input goes on.
    {kKeyF9, true, [] {
       DosShell();
       return false;
     }},
    // F10 empties the line, runs the sysop chat, and the line ends empty.
    {kKeyF10, false, [] {
       TypedLine().clear();
       SysopChat();
       TypedLine().clear();  // the chat's own questions typed into it
       return true;
     }},
    {kKeyUp, true, [] { return AddMinutes(5); }},
    {kKeyDown, true, [] { return AddMinutes(-5); }},
    {kKeyRight, true, [] { return SetLevel(CurrentUser.SecLevel + 1); }},
    {kKeyLeft, true, [] { return SetLevel(CurrentUser.SecLevel - 1); }},
    {kKeyCtrlRight, true, [] { return SetLevel(99); }},
    {kKeyCtrlLeft, true, [] { return SetLevel(10); }},
};

}  // namespace

SysopKeyResult RunSysopKey(int key) {
  for (const SysopKey& entry : kSysopKeys) {
    if (entry.code != key) continue;
    if (entry.off_under_z && HasSwitch("/Z")) return SysopKeyResult::kHandled;
    if (entry.action == nullptr) return SysopKeyResult::kHandled;
    return entry.action() ? SysopKeyResult::kLineEnded : SysopKeyResult::kHandled;
  }
  return SysopKeyResult::kNotSysopKey;
}

}  // namespace zun
