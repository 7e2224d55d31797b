// Names as callers read them: "NEW YORK CITY" shown as "New York City".
#include <string>

#include "messages/messages.h"

namespace zun {

std::string ProperName(const std::string& name) {
  std::string proper = name;
  for (size_t k = 0; k < proper.size(); ++k) {
    char& c = proper[k];
    bool starts_word = k == 0 || proper[k - 1] == ' ';
    if (starts_word && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!starts_word && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return proper;
}

}  // namespace zun
