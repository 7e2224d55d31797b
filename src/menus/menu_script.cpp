// The "*" first line of a menu file, run as one script statement when the menu loads.
#include <string>

#include "menus/menus.h"

namespace zun {

// The script language is not part of the node yet: until it is, the line is read
// and skipped, and this is the one place where its statement is to be run.
void RunMenuScriptLine(const std::string& /*statement*/) {}

}  // namespace zun
