// What the users subsystem offers: the caller's record in memory and the shared user
// file ZUN.USR with its name indexes Users.Idx and Badnames.Idx.
#pragma once
#include <cstdint>
#include <string>

#include "shared/user_record.h"

namespace zun {

extern UserRecord CurrentUser;  // the caller on line
extern int16_t UserNumber;      // its record number; 0 while nobody is logged in
extern bool FrontEndMode;       // the caller's front-end program answered "L2R"
// The record named at the name prompt while its password is still to come (0
// otherwise): not yet the caller's, so nothing saves it, but the sysop's lock-out keys
// act on it.
extern int16_t NamedUserNumber;

// The caller's terminal type: Option2's first character ('|' when none was chosen).
char TerminalType();
void SetTerminalType(char type);
constexpr char kNoTerminalType = '|';

// Reads record n into CurrentUser; false when the record does not exist.
bool ReadUser(int n);
// Writes CurrentUser back to record UserNumber, refusing (and ending the session) when
// the record there holds another name.
void SaveUser();
// F2 and F4: the caller is locked out. CurrentUser is marked (the ending saves it);
// before the password the record named is marked on disk, and only that byte changes.
void LockOutCaller();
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
void UnlockUserIndex();

// Writes the record as record n of ZUN.USR as it is (LastCall untouched, no name
// check): registration's write of a new caller. False, with nothing written, for n < 1,
// when record n - 1 does not exist (that would leave a gap of undefined records), or
// when the write could not be finished (the file is cut back to its old size).
bool WriteNewUser(int n, const UserRecord& user);
// Cuts ZUN.USR back to its first `records` records (nothing when it holds no more).
void CutUserFile(int records);
// At start-up, under the registration lock: a registration killed between its record
// and its index line left a record no index line names, and a full disk may have left
// part of one; both go, so every record has its index line.
void RemoveUnfinishedRegistration();

// ---- Login ----------------------------------------------------------------------
// Identifies the caller of the call just answered (or the local or resumed caller),
// registers new callers, refuses the unwelcome by ending the node, records the call
// and runs the login steps. Returns with CurrentUser and UserNumber set.
void Login();
// Registers a caller whose name is not in Users.Idx; returns with the new record in
// CurrentUser and UserNumber set, or ends the node (closed board, rules not accepted).
void SignUpNewUser();
// The sysop's login sequence: NodeConfig LoginStep / LoginStepWhen 1 to 20.
void RunLoginSteps();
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
