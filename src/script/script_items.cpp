// Variables by number and the script error report.
#include <string>

#include "node/node.h"
#include "script/script_internal.h"
#include "shared/text.h"

namespace zun {

void ScriptError(ScriptRun& run, const std::string& what) {
  // A loop over a faulty line would otherwise fill the log.
  if (!run.Reported.insert({ProgramName, run.Line}).second) return;
  LogLine("Script error in " + ProgramName + " line " + std::to_string(run.Line) + ": " + what);
}

long ItemNumber(const std::string& item) {
  if (item.empty()) return 0;
  return ParseDecimal(item.substr(1));
}

std::string* ScriptVariable(ScriptRun& run, long n) {
  if (n < 1 || n > kScriptVariableCount) {
    ScriptError(run, "no variable %" + std::to_string(n));
    return nullptr;
  }
  return &run.Variables[size_t(n)];
}

}  // namespace zun
