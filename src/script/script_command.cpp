// Menu command code 24: a questionnaire and a command file of the same name.
#include <string>

#include "node/node.h"
#include "script/script.h"
#include "term/term.h"

namespace zun {

void RunScriptCommand(const std::string& name) {
  if (FileExists(name + ".SCP")) RunQuestionnaire(name);
  if (FileExists(name + ".CMD")) RunCommandFile(name + ".CMD");
  LogLine("Script/Command File " + name + " completed.");
}

}  // namespace zun
