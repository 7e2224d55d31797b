// Code 18: another menu, named by the menu line or typed after the command.
#include <string>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "node/node.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kTypedMenuMax = 8;

}  // namespace

LoopStep GoToMenu() {
  std::string name = CommandArgument;
  if (name.empty()) {
    bool has_operand = CommandLine.find(' ') != std::string::npos;
    name = (has_operand ? CommandOperand(kTypedMenuMax) : Cut(CommandLine, kTypedMenuMax)) + ".GO";
    // The caller's name is checked before it is looked for: LoadMenu would end the
    // node on a missing file.
    if (!IsPlainFileName(name) || !FileExists(name)) {
      SendLine("Invalid Menu Name.");
      return LoopStep::kNodeStatus;
    }
  }
  LogLine("Switched to menu: " + name);
  LoadMenu(name);
  return LoopStep::kNodeStatus;
}

}  // namespace zun
