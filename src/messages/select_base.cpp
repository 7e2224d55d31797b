// Menu code 12 and the read prompt's "C <base>": choosing the current message base,
// with its access list, title screen and new-mail summary. A base that is missing,
// refused or not named by a plain number leaves the caller in base 0.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kCommandLineChoice = 8;
const char* const kBaseListFile = "TEXT.006";

struct Selection {
  std::string argument;      // the command's Argument ("" from the read prompt)
  std::string command_line;  // the line typed with the command
  bool quiet = false;        // the read prompt's form: no title screen, no pause
  void (*load_menu)(const std::string&) = nullptr;  // for an Argument "&<menu>"
};

// Up to 8 characters after the command line's first blank, when they are a number to
// take without asking.
bool NumberFromCommandLine(const std::string& command_line, std::string& choice) {
  size_t blank = command_line.find(' ');
  if (blank == std::string::npos) return false;
  std::string after = command_line.substr(blank + 1, kCommandLineChoice);
  bool ok = false;
  long value = ParseDecimal(after, &ok);
  if (!(ok && value != 0) && after != "0") return false;
  choice = after;
  return true;
}

// The base text names the base's files. It must be the number as the base's files are
// named everywhere else (no leading zeros or signs) and both TEXT.<n> and M<n>.MES must
// exist; otherwise the choice is base 0.
std::string BaseTextOf(const std::string& choice, int32_t& number) {
  bool ok = false;
  number = int32_t(ParseDecimal(choice, &ok));
  std::string text = ok ? choice : "!";
  bool usable = IsPlainBaseText(choice) && DosFileExists(BaseTitleFile(text)) &&
                DosFileExists(BaseFileName(text, ".MES")) && text == BaseText(number);
  if (!usable) {
    number = 0;
    text = "0";
  }
  return text;
}

// Reads the descriptor's pack line and name into the current base, then its access
// list: open when the list is empty, else only to a caller named in it. Blank lines are
// not names (a trailing empty line must not lock a base).
bool AccessGranted(const std::string& base_text) {
  BaseDescriptor descriptor;
  if (!ReadDescriptorFile(base_text, descriptor)) RuntimeError(OpenErrorNumber());
  PackOffset = descriptor.PackOffset;
  CurrentBaseName = descriptor.Name;
  return DescriptorAdmits(descriptor, CurrentUser.Name);
}

void EnterBase(int32_t number, const std::string& base_text, bool quiet) {
  CurrentBaseNumber = number;
  CurrentUser.CurrentBase = Cut(base_text, kCurrentBaseWidth);
  if (quiet) {
    SendText("\r\n");
  } else {
    ShowTextFile("TEXT." + BaseText(number));
    SendLine("");
  }
  MailSummary(number);
  CurrentBaseName = ReadBaseDescriptor(number);
  if (!quiet) PauseForKey();
  AnonymousBase = DosFileExists("ANA." + base_text);
}

void RefuseBase(const std::string& base_text, const std::string& argument) {
  SendLine("");
  SendText(GetPrompt(kBaseRefusedPrompt) + " " + base_text + "\r\n");
  CurrentBaseNumber = 0;
  CurrentUser.CurrentBase = "0";
  CurrentBaseName = ReadBaseDescriptor(0);
  // Base 0's own flag, not the one of the base the caller came from.
  AnonymousBase = DosFileExists("ANA.0");
  if (!argument.empty() && argument[0] == '&')
    LogLine("Switched to menu/base " + CurrentBaseName);
  else
    LogLine("Switched to base " + CurrentBaseName);
}

void RunSelection(const Selection& run) {
  MemorisedMessage = 0;
  if (run.argument.empty() && run.command_line.find(' ') == std::string::npos)
    ShowTextFile(kBaseListFile);
  bool first_pass = true;
  bool asked = false;
  bool menu_loaded = false;
  for (;;) {
    // The Argument or the typed number is the choice once; after "?" or a refusal the
    // caller is asked.
    std::string choice;
    bool have_choice = false;
    if (first_pass) {
      if (run.argument.empty())
        have_choice = NumberFromCommandLine(run.command_line, choice);
      else
        have_choice = true, choice = run.argument;
    }
    first_pass = false;
    if (!have_choice) {
      if (!asked) SendLine("");
      asked = true;
      choice = InputLine(GetPrompt(kChooseBasePrompt));  // InputLine adds the blank
    }
    if (!choice.empty() && choice[0] == '&') choice.erase(0, 1);
    if (!menu_loaded && !run.argument.empty() && run.argument[0] == '&') {
      menu_loaded = true;
      if (run.load_menu) run.load_menu(run.argument + ".DEF");
    }
    if (choice.empty()) return;
    if (choice == "?") {
      ShowTextFile(kBaseListFile);
      continue;
    }
    int32_t number = 0;
    std::string base_text = BaseTextOf(UpperStr(choice), number);
    if (AccessGranted(base_text)) {
      EnterBase(number, base_text, run.quiet);
      return;
    }
    RefuseBase(base_text, run.argument);
    if (!run.argument.empty()) return;
  }
}

}  // namespace

void SelectBase(const std::string& argument, const std::string& command_line,
                void (*load_menu)(const std::string&)) {
  RunSelection(Selection{argument, command_line, false, load_menu});
}

void SelectBaseQuiet(const std::string& answer) { RunSelection(Selection{"", answer, true}); }

}  // namespace zun
