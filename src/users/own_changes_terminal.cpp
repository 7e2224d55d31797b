// ChangeTerminalType (menu code 17): the caller's terminal letter, which also picks the
// prompt file <letter>ZUN<suffix>.TXT when the sysop has made one.
#include <string>

#include "node/node.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

char AskTerminalLetter() {
  for (;;) {
    std::string answer = InputLine(GetPrompt(kTerminalQuestionPrompt));
    char letter = answer.empty() ? '\0' : UpperStr(answer.substr(0, 1))[0];
    if (letter != '?') return letter;
    ShowTextFile("Colors.Hlp");
  }
}

}  // namespace

void ChangeTerminalType() {
  SendLine("");
  char letter = AskTerminalLetter();
  bool is_letter = letter >= 'A' && letter <= 'Z';
  std::string own_prompts = std::string(1, letter) + "ZUN" + NodeSuffix + ".TXT";
  if (is_letter && FileExists(own_prompts)) {
    LoadPrompts(own_prompts);
    SetTerminalType(letter);
  } else {
    SetTerminalType(kNoTerminalType);
    LoadPrompts("ZUN" + NodeSuffix + ".TXT");
  }
  SendText(GetPrompt(kTerminalChangedPrompt));
  SendLine("");
  LogLine(std::string("Terminal Type Changed to: ") + TerminalType());
}

}  // namespace zun
