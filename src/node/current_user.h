// The caller's record in memory and its place in ZUN.USR: the session state every
// subsystem reads, below them all.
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
// The refusal SaveUser calls: it tells the caller, hangs up and ends the node, which
// the layers above know how to do. Without one the node just ends with 0.
void SetSaveRefusal(void (*refuse)());
// F2 and F4: the caller is locked out. CurrentUser is marked (the ending saves it);
// before the password the record named is marked on disk, and only that byte changes.
void LockOutCaller();

// Writes the record as record n of ZUN.USR as it is (LastCall untouched, no name
// check): registration's write of a new caller. False, with nothing written, for n < 1,
// when record n - 1 does not exist (that would leave a gap of undefined records), or
// when the write could not be finished (the file is cut back to its old size).
bool WriteNewUser(int n, const UserRecord& user);
// Cuts ZUN.USR back to its first `records` records (nothing when it holds no more).
void CutUserFile(int records);

}  // namespace zun
