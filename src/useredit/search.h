// The editor's searches: a text in the name, city, phone, birth date or computer, or a
// security level; C continues after the record where the last search stopped.
#pragma once
#include <string>

#include "useredit/user_file.h"

namespace zun {

struct SearchState {
  std::string text;     // as typed
  bool level = false;   // a level search, else a text search
  long stopped_at = 0;  // the match, or the last record, of the last search
};

// Asks for a new search and runs it from record 1. False at the end of input.
bool NewSearch(UserFile& users, SearchState& search, long& current);
// Runs the last search again from the record after where it stopped (from record 1
// when that is past the last record).
void ContinueSearch(UserFile& users, SearchState& search, long& current);

}  // namespace zun
