// Which editor a caller writes with: the full-screen editor when the board offers it
// ([editor] full_screen in BOARD.INI) and the caller has ANSI graphics, chosen once and
// kept in the caller's own settings; the line editor otherwise. Menu code 43 changes it.
#include <string>

#include "messages/enter_internal.h"
#include "messages/messages.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "shared/caller_settings.h"
#include "shared/editor_settings.h"
#include "shared/settings_file.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr const char* kEditorSection = "editor";

// A board without the setting (every board made before the editor) keeps the line
// editor alone, as it always had.
bool BoardOffersScreenEditor() {
  Settings settings;
  EditorSettings editor;
  std::string error;
  if (!LoadSettingsFile(HostPath("C:\\" + std::string(kBoardSettingsFile)), settings, error) ||
      !ReadEditorSettings(settings, editor, error)) {
    LogLine("Full-screen editor not offered: " + error);
    return false;
  }
  return editor.full_screen;
}

bool HasAnsi() { return TerminalType() == 'C' || TerminalType() == 'V'; }

// "full", "line" or "" when the caller has not chosen.
std::string StoredChoice() {
  Settings settings;
  std::string error;
  if (UserNumber < 1 || !LoadCallerSettings(HostPath("C:\\"), UserNumber, settings, error)) return "";
  const SettingsSection* section = FindSection(settings, kEditorSection);
  const Setting* choice = section ? FindSetting(*section, "choice") : nullptr;
  return choice && (choice->value == "full" || choice->value == "line") ? choice->value : "";
}

bool AskAndStoreChoice() {
  std::string answer = InputLine("Would you like to write messages with the full-screen editor? (Y/N)");
  bool full = UpperStr(answer.substr(0, 1)) == "Y";
  std::string error;
  if (UserNumber > 0 && !SetCallerSetting(HostPath("C:\\"), UserNumber, kEditorSection, "choice", full ? "full" : "line", error))
    LogLine("The editor choice could not be kept: " + error);
  return full;
}

}  // namespace

bool ScreenEditorChosen() { return BoardOffersScreenEditor() && HasAnsi() && StoredChoice() == "full"; }

void RunMessageEditor() {
  bool full = false;
  if (BoardOffersScreenEditor() && HasAnsi()) {
    std::string choice = StoredChoice();
    full = choice.empty() ? AskAndStoreChoice() : choice == "full";
  }
  if (full)
    RunScreenEditor({});
  else
    RunLineEditor();
}

void ChooseEditor() {
  SendLine("");
  if (!BoardOffersScreenEditor()) {
    SendLine("This board has the line editor only.");
    return;
  }
  if (!HasAnsi()) {
    SendLine("The full-screen editor needs ANSI graphics: choose C or V as your terminal type first.");
    return;
  }
  std::string choice = StoredChoice();
  SendLine(choice == "full" ? "You write messages with the full-screen editor."
                            : "You write messages with the line editor.");
  bool full = AskAndStoreChoice();
  SendLine(full ? "The full-screen editor it is." : "The line editor it is.");
}

}  // namespace zun
