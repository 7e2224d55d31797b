#include "useredit/search.h"

#include "shared/text.h"
#include "useredit/editor_io.h"

namespace zun {
namespace {

bool Matches(const SearchState& search, const UserRecord& u) {
  if (search.level) return std::to_string(u.SecLevel) == search.text;
  std::string wanted = UpperStr(search.text);
  for (const std::string* field : {&u.Name, &u.From, &u.Phone, &u.DOB, &u.Computer})
    if (field->find(wanted) != std::string::npos) return true;
  return false;
}

void RunSearch(UserFile& users, SearchState& search, long start, long& current) {
  std::string shown = UpperStr(search.text);
  WriteLine(search.level ? "Searching for level " + shown : "Searching for " + shown + "...");
  long count = UserCount(users);
  for (long n = start; n <= count; ++n) {
    if (Matches(search, ReadUserRecord(users, n))) {
      current = n;
      search.stopped_at = n;
      return;
    }
  }
  search.stopped_at = count;
}

}  // namespace

bool NewSearch(UserFile& users, SearchState& search, long& current) {
  WriteLine("Enter alphanumeric text to search for or LEVEL for level search:");
  WriteText("> ");
  if (!ReadEditorLine(search.text)) return false;
  search.level = UpperStr(search.text) == "LEVEL";
  if (search.level) {
    WriteLine("Access level search. Enter access level to search for:");
    WriteText("> ");
    if (!ReadEditorLine(search.text)) return false;
  }
  RunSearch(users, search, 1, current);
  return true;
}

void ContinueSearch(UserFile& users, SearchState& search, long& current) {
  long start = search.stopped_at + 1;
  if (start > UserCount(users)) start = 1;
  RunSearch(users, search, start, current);
}

}  // namespace zun
