// CommandLoop: the menu screen, the prompt, the caller's line matched against the
// menu's slots with the level check, and the chosen command run by its code.
#include <string>

#include "chat/chat.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "messages/messages.h"
#include "node/node.h"
#include "nodes/nodes.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

std::string CommandLine;
std::string CommandWord;
uint8_t CommandCode = 0;
std::string CommandText;
std::string CommandArgument;

namespace {

constexpr uint8_t kNovice = 3;
constexpr uint8_t kExpert = 1;
constexpr size_t kCommandLineMax = 80;
constexpr size_t kEraseMax = 80;


void ShowMenuScreen() {
  ShowTextFile(CurrentUser.HelpLev == kNovice ? LoadedMenu.NoviceMenuFile : LoadedMenu.ExpertMenuFile);
}

void SendMenuPrompt() {
  if (TerminalType() == 'C' && !LoadedMenu.ColourPrompt.empty()) {
    SendText(LoadedMenu.ColourPrompt + " ");
  } else if (!LoadedMenu.PromptOverride.empty()) {
    SendText(LoadedMenu.PromptOverride + " ");
  } else {
    SendText(GetPrompt(kMenuTimeLeftPrompt) + std::to_string(CurrentUser.TimeLeft) + GetPrompt(kMenuBasePrompt) +
             CurrentBaseName + GetPrompt(kMenuPromptEnd) + " ");
  }
}

void ReadCommandLine() {
  AtMenuPrompt = true;
  CommandLine = Cut(InputLine(""), kCommandLineMax);
  AtMenuPrompt = false;
  CommandWord = CommandLine.substr(0, CommandLine.find(' '));
}

bool KeyMatches(const MenuCommand& slot, const std::string& word) {
  return UpperStr(TrimRight(slot.Key)) == word;
}

enum class Search { kRun, kRefused, kNotFound };

// Step C.6: the first matching slot decides the level; matching slots with code 0
// only echo their text and the search goes on.
Search SearchSlots() {
  std::string word = UpperStr(CommandWord);
  for (const MenuCommand& slot : LoadedMenu.Commands) {
    if (!KeyMatches(slot, word)) continue;
    if (slot.MinLevel > CurrentUser.SecLevel) {
      EraseChars(int(CommandLine.size()));
      SendText(GetPrompt(kCommandLevelTooLowPrompt) + "\r\n");
      SendText(GetPrompt(kCommandLevelTooLowHelpPrompt) + "\r\n");
      return Search::kRefused;
    }
    CommandText = TrimRight(slot.Text);
    CommandArgument = TrimRight(slot.Argument);
    CommandCode = slot.Code;
    if (!CommandText.empty() && CommandText[0] == '~') {
      SendText("\r\n");
    } else {
      // The menu key typed is replaced by the command's name.
      EraseChars(int(CommandLine.size()));
      SendText(CommandText + "\r\n");
    }
    if (slot.Code != 0) return Search::kRun;
  }
  return Search::kNotFound;
}

void UnknownCommand() {
  if (!TakeChatEndedMarker()) {
    SendLine("");
    SendLine("");
    SendLine(GetPrompt(kUnknownCommandPrompt));
    SendLine("");
  }
}

// Step C: prompts and reads until a command is chosen (true) or the caller asked for
// the novice screen with "?" (false: step B follows).
bool ChooseCommand() {
  for (;;) {
    if (HasSwitch("/MU")) CheckNodeMessages();
    SendMenuPrompt();
    ReadCommandLine();
    if (CommandWord.empty()) {
      SendText("\r\n");
      continue;
    }
    if (CommandWord == "?") {
      CurrentUser.HelpLev = kNovice;
      SendText("\r\n");
      return false;
    }
    switch (SearchSlots()) {
      case Search::kRun: return true;
      case Search::kRefused: break;
      case Search::kNotFound: UnknownCommand(); break;
    }
  }
}

}  // namespace

void EraseChars(int n) {
  if (n <= 0) return;
  std::string rub(size_t(n), '\b');
  SendText(Cut(rub + std::string(size_t(n), ' ') + rub, kEraseMax));
}

std::string CommandOperand(size_t max) {
  size_t blank = CommandLine.find(' ');
  if (blank == std::string::npos) return "";
  return Cut(CommandLine.substr(blank + 1), max);
}

LoopStep ToggleHelpLevel() {
  CurrentUser.HelpLev = CurrentUser.HelpLev == kNovice ? kExpert : kNovice;
  return LoopStep::kNodeStatus;
}

void CommandLoop() {
  StartMenuSession();
  LoopStep step = LoopStep::kNodeStatus;
  for (;;) {
    if (step == LoopStep::kNodeStatus) WriteNodeStatus(GetPrompt(kActivityPrompt));
    ShowMenuScreen();
    if (!ChooseCommand()) {
      step = LoopStep::kMenuScreen;
      continue;
    }
    step = FindCommandRoutine(CommandCode)();
    if (step == LoopStep::kEndSession) return;
  }
}

}  // namespace zun
