// Macro codes in prompt and menu texts: 9Fh 9Fh followed by one code character.
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "node/session.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr char kMacroLead[] = "\x9f\x9f";
constexpr size_t kMaxRestAfterMacro = 80;
constexpr size_t kMaxSendText = 255;

// The value a macro code stands for; false for a code outside the table.
bool MacroValue(char code, std::string& value) {
  switch (code) {
    case '1': value = DateStr(); return true;
    case '2': value = TimeStr(); return true;
    case '3': value = CurrentUser.Name; return true;
    case '4': value = CurrentUser.From; return true;
    case '5': value = SpeedText; return true;
    case '6': value = CurrentUser.Computer; return true;
    case '7': value = CurrentUser.Phone; return true;
    case '8': value = CurrentUser.DOB; return true;
    case '9': value = CurrentUser.LastCall; return true;
    case '0': value = CurrentUser.FirstCall; return true;
    case 'A': value = std::to_string(CurrentUser.TimeLeft); return true;
    case 'B': value = CurrentBaseName; return true;
    default: return false;
  }
}

}  // namespace

std::string ExpandMacros(const std::string& input) {
  std::string text = Cut(input, kMaxSendText);
  size_t from = 0;
  for (;;) {
    size_t pos = text.find(kMacroLead, from);
    if (pos == std::string::npos || pos + 2 >= text.size()) break;
    std::string value;
    if (!MacroValue(text[pos + 2], value)) {
      // An unknown code stays as it is; the search goes on behind it.
      from = pos + 3;
      continue;
    }
    std::string rest = Cut(text.substr(pos + 3), kMaxRestAfterMacro);
    text = Cut(text.substr(0, pos) + value + rest, kMaxSendText);
    // Searching on behind the value, so a caller's field holding the code bytes is
    // shown as it is and cannot make the expansion run forever.
    from = pos + value.size();
  }
  return text;
}

}  // namespace zun
