// ZUN.USR as the editor uses it: open for reading and writing, records counted afresh
// each time (nodes may add callers while the editor runs), each record read and written
// whole under its record lock. Any failure ends the program with the run-time I/O
// error report.
#pragma once
#include <cstdio>
#include <string>

#include "pc/dos_file.h"
#include "shared/user_record.h"

namespace zun {

struct UserFile {
  DosFile file;
};

void OpenUserFile(UserFile& users);
void CloseUserFile(UserFile& users);
// Whole records in the file; a partial record at the end does not count.
long UserCount(UserFile& users);
// Record number (1 = the first record).
UserRecord ReadUserRecord(UserFile& users, long number);
// Reads the record again under its write lock, applies the change and writes the whole
// record back before the lock is released: a node's save that came between showing
// the record and the edit is kept, and no reader sees half a record.
void ChangeUserRecord(UserFile& users, long number, void (*change)(UserRecord&, const std::string&),
                      const std::string& typed);

}  // namespace zun
