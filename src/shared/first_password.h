// The sysop's first password, made up when the board was made: kept in a file of the
// board that only its owner can read, so the sysop can find it after the screen that
// showed it is gone, until the password is changed.
#pragma once
#include <string>

namespace zun {

constexpr const char* kFirstPasswordFile = "SYSOP-PASSWORD.TXT";

// Writes the file in the board directory with mode 0600; false when it cannot.
bool WriteFirstPasswordFile(const std::string& board_dir, const std::string& name, const std::string& password);
// After record 1 of ZUN.USR was written (in the current directory, the board): the
// file goes when the stored password is no longer the one it was.
void ForgetFirstPasswordWhenChanged(int record, const std::string& old_password, const std::string& new_password);

}  // namespace zun
