// The sysop's keys while InputLine waits: one table entry per key.
#include <cstdint>

#include "chat/chat.h"
#include "external/external.h"
#include "node/node.h"
#include "term/input_internal.h"
#include "term/sysop_keys.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// PC keyboard extended codes, second code x 256.
constexpr int kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00;
constexpr int kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400;
constexpr int kUp = 0x4800, kLeft = 0x4B00, kRight = 0x4D00, kDown = 0x5000;
constexpr int kCtrlLeft = 0x7300, kCtrlRight = 0x7400;

// A key's work; true when it ends the line being typed.
using SysopKeyAction = bool (*)();

struct SysopKey {
  int code;
  bool off_under_z;       // "/Z" in the command tail disables the key
  SysopKeyAction action;  // nullptr: the key does nothing yet
};

bool Toggle(bool& toggle) {
  toggle = !toggle;
  RedrawStatusLine();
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
    {kF1, true, []() -> bool { InstantLogoff(); }},
    {kF2, true, []() -> bool { InstantLockout(); }},
    // F3 and F4 hand the caller to F3.BAT / F4.BAT (LOGOFF and LOCKOUT batch files).
    {kF3, true, []() -> bool { SendToLogoffBatch(); }},
    {kF4, true, []() -> bool { SendToLockoutBatch(); }},
    {kF5, false, [] { return Toggle(NodeState.PrinterToggle); }},
    {kF6, false, [] { return Toggle(NodeState.KeyboardLock); }},
    {kF7, false, [] { return Toggle(NodeState.AlarmToggle); }},
    {kF8, false, [] { return Toggle(NodeState.AvailableToggle); }},
    // F9 is the DOS shell, after which input goes on.
    {kF9, true, [] {
       DosShell();
       return false;
     }},
    // F10 empties the line, runs the sysop chat, and the line ends empty.
    {kF10, false, [] {
       TypedLine().clear();
       SysopChat();
       TypedLine().clear();  // the chat's own questions typed into it
       return true;
     }},
    {kUp, true, [] { return AddMinutes(5); }},
    {kDown, true, [] { return AddMinutes(-5); }},
    {kRight, true, [] { return SetLevel(CurrentUser.SecLevel + 1); }},
    {kLeft, true, [] { return SetLevel(CurrentUser.SecLevel - 1); }},
    {kCtrlRight, true, [] { return SetLevel(99); }},
    {kCtrlLeft, true, [] { return SetLevel(10); }},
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
