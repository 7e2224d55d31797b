// Codes 15 and 21: a text file named by the menu line, or typed by the caller.
#include <string>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "node/node.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {

LoopStep ShowArgumentFile() {
  LogLine("Text File Read: " + CommandArgument);
  ShowTextFile(CommandArgument);
  PauseForKey();
  return LoopStep::kNodeStatus;
}

LoopStep ShowTypedTextFile() {
  SendText("\r\n");
  std::string name = InputLine(GetPrompt(kTextNamePrompt));
  if (name.empty() || !IsPlainFileName(name)) return LoopStep::kNodeStatus;
  SendText(GetPrompt(kTextShownPrompt) + "\r\n");
  ShowTextFile(name);
  LogLine("Type Text: " + name);
  PauseForKey();
  return LoopStep::kNodeStatus;
}

}  // namespace zun
