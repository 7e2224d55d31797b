// Code 22: help files, a topic typed with the command or asked for, shown as topic +
// extension (".Hlp" unless the menu line's argument gives one beginning with ".").
#include <string>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kTopicMax = 8;

}  // namespace

LoopStep ShowHelpFiles() {
  std::string topic = CommandOperand(kTopicMax);
  std::string extension = !CommandArgument.empty() && CommandArgument[0] == '.' ? CommandArgument : ".Hlp";
  if (topic.empty()) ShowTextFile("Menu" + extension);  // the list of topics
  for (;;) {
    if (topic.empty()) topic = InputLine(GetPrompt(kHelpTopicPrompt));
    if (topic.empty()) break;
    if (topic == "?") topic = "Menu";
    if (IsPlainFileName(topic)) ShowTextFile(topic + extension);
    topic.clear();
  }
  return LoopStep::kNodeStatus;
}

}  // namespace zun
