// The level file: the day's allowance of a security level and a text shown at login.
#include <cstdint>
#include <string>
#include <vector>

#include "node/node.h"
#include "pc/dosfs.h"
#include "program/login_steps.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/login_rules.h"
#include "users/users.h"

namespace zun {

void LevelFileStep() {
  std::string name = NodeConfig.TextDirectory + "\\" + std::to_string(CurrentUser.SecLevel) + ".LEV";
  bool first_call_today = !IsToday(CurrentUser.LastCall);
  std::vector<std::string> lines;
  if (!ReadTextLines(name, lines)) {
    if (first_call_today) CurrentUser.TimeLeft = 10;
    return;
  }
  if (FrontEndMode) SendText("LEVEL LEVEL LEVEL\r\n");
  if (first_call_today) {
    // A sysop's editor may leave blanks behind the number; they do not make it 0.
    long minutes = lines.empty() ? 0 : ParseDecimal(TrimRight(lines[0]));
    if (minutes > INT16_MAX) minutes = INT16_MAX;
    if (minutes < INT16_MIN) minutes = INT16_MIN;
    CurrentUser.TimeLeft = int16_t(minutes);
  }
  for (size_t i = 1; i < lines.size(); ++i) SendText(Cut(lines[i], 253) + "\r\n");
  if (FrontEndMode) SendText("END END END\r\n");
}

}  // namespace zun
