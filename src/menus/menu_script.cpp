// The "*" first line of a menu file, run as script when the menu loads.
#include <string>

#include "menus/menus.h"
#include "script/script.h"

namespace zun {

void RunMenuScriptLine(const std::string& statement) { RunMenuScript(statement, CurrentMenuName); }

}  // namespace zun
