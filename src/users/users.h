// What the users subsystem offers: the name indexes Users.Idx and Badnames.Idx of the
// shared user file, registration's lock, the login's checks and the caller's own
// changes. The caller's record itself is the node's (node/current_user.h).
#pragma once
#include <string>

#include "node/current_user.h"

namespace zun {

// The record number of the first Users.Idx line whose name is the whole name given
// (both upper-cased, trailing blanks removed), or 0.
int FindUser(const std::string& name);
int NextUserNumber();
// Appends the index line; false when it could not be written whole (the index is then
// cut back to what it held).
bool AddIndexLine(int number, const std::string& name);
bool IsBadName(const std::string& name);

// ---- Registration ----------------------------------------------------------------
// Users.Idx carries at most four digits where FindUser reads the number back, so a
// new caller may only be given numbers 1 to kMaxUserNumber.
constexpr int kMaxUserNumber = 9999;
bool UserNumberFits(int number);

// Keeps other nodes from registering while this one picks a number, writes the record
// and adds its index line: LockUserIndex, NextUserNumber, WriteNewUser, AddIndexLine,
// UnlockUserIndex. Waits while another node holds it. The index operations above keep
// working while it is held (they use the lock's own handle on Users.Idx).
void LockUserIndex();
// Takes record number's line out of Users.Idx (under the registration lock): the caller
// was deleted. True when it is gone (or was never there).
bool RemoveIndexLine(int number);
void UnlockUserIndex();

// At start-up, under the registration lock: a registration killed between its record
// and its index line left a record no index line names, and a full disk may have left
// part of one; both go, so every record has its index line.
void RemoveUnfinishedRegistration();

// ---- Login ----------------------------------------------------------------------
// A new day gives 10 minutes until the level file says otherwise; a caller with no
// time left today is refused (the node ends).
void TimeUpAtLogin();
// Lockout (ends the node), the call count, the sysop's status lines, the node's last
// caller.
void RecordCall();

// ---- The caller's own changes --------------------------------------------------
// Menu code 2: after the current password, the caller changes their password, place,
// phone number, computer or birth date in CurrentUser (saved at the next SaveUser).
void ChangeOwnInfo();
// Menu code 17: the caller picks a terminal type, which also selects its prompt file.
void ChangeTerminalType();

}  // namespace zun
