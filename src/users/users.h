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

// The caller's terminal type: Option2's first character ('|' when none was chosen).
char TerminalType();
void SetTerminalType(char type);

// Reads record n into CurrentUser; false when the record does not exist.
bool ReadUser(int n);
// Writes CurrentUser back to record UserNumber, refusing (and ending the session) when
// the record there holds another name.
void SaveUser();
// The record number of the first Users.Idx line holding the upper-cased name, or 0.
int FindUser(const std::string& name);
int NextUserNumber();
void AddIndexLine(int number, const std::string& name);
bool IsBadName(const std::string& name);

}  // namespace zun
