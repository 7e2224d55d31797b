// LoadMenu: a menu definition file (optional "*" script line, optional "@" prompt
// line, the header with the two screen names, then command lines) replaces the node's
// current menu, followed by GLOBAL.DEF's command lines when "/G" is given.
#include <string>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

MenuDefinition LoadedMenu;
std::string CurrentMenuName;

namespace {

constexpr size_t kMenuNameMax = 80;
constexpr size_t kLineMax = 80;
constexpr size_t kScreenNameMax = 12;
constexpr size_t kExpertColumn = 40;
const char kGlobalMenu[] = "GLOBAL.DEF";
const char kGlobalMissing[] = "% Error : Global.Def Missing - Remove the /G from command line";

// Reads the next line (cut to 80) into line; at the end of the file the line is empty,
// as a read past the end gives.
void NextLine(DosTextReader& reader, std::string& line) {
  if (!ReadTextLine(reader, line)) line.clear();
  line = Cut(line, kLineMax);
}

void OpenOrStop(DosTextReader& reader, const std::string& name) {
  // FileExists said yes: a file that then cannot be opened is an unexpected error.
  if (!OpenText(reader, name)) RuntimeError(kRuntimeErrorFileNotFound);
}

// The colour prompt file: the menu's name up to its first "." and ".ANS"; a name
// without "." gives the name ".ANS" alone.
std::string ColourPromptFile(const std::string& name) {
  size_t dot = name.find('.');
  return (dot == std::string::npos ? "" : name.substr(0, dot)) + ".ANS";
}

void ReadColourPrompt(const std::string& name) {
  LoadedMenu.ColourPrompt.clear();
  std::string file = ColourPromptFile(name);
  if (!FileExists(file)) return;
  DosTextReader reader;
  OpenOrStop(reader, file);
  NextLine(reader, LoadedMenu.ColourPrompt);
  CloseText(reader);
}

void TakeHeader(const std::string& header) {
  size_t blank = header.find(' ');
  // A header without a blank names no novice screen.
  LoadedMenu.NoviceMenuFile = blank == std::string::npos ? "" : Cut(header.substr(0, blank), kScreenNameMax);
  LoadedMenu.ExpertMenuFile =
      header.size() < kExpertColumn ? "" : TrimRight(header.substr(kExpertColumn - 1, kScreenNameMax));
}

// The slots already filled and whether lines past the last slot were met (and logged).
struct SlotFill {
  int count = 0;
  bool overflow_logged = false;
};

// Every remaining line of the file fills the next slot; lines past the 50th slot are
// ignored, and the first file that has such lines is named in the log once per load.
void FillSlots(DosTextReader& reader, const std::string& file, SlotFill& fill) {
  std::string line;
  while (ReadTextLine(reader, line)) {
    ++fill.count;
    if (fill.count <= kMenuSlots) {
      LoadedMenu.Commands[fill.count - 1] = ParseMenuCommand(line);
    } else if (!fill.overflow_logged) {
      fill.overflow_logged = true;
      LogLine("Menu " + file + ": commands past slot 50 ignored.");
    }
  }
}

void LoadGlobalCommands(SlotFill& fill) {
  if (!FileExists(kGlobalMenu)) {
    // Before a call there is nobody on the line to tell: sending would end the node
    // as a lost carrier, where the menu is meant to stay usable without GLOBAL.DEF.
    if (LocalSession || ComCarrier()) SendLine(kGlobalMissing);
    WriteLocal(std::string(kGlobalMissing) + "\r\n");
    return;
  }
  DosTextReader reader;
  OpenOrStop(reader, kGlobalMenu);
  FillSlots(reader, kGlobalMenu, fill);
  CloseText(reader);
}

}  // namespace

void LoadMenu(const std::string& requested) {
  std::string name = Cut(requested, kMenuNameMax);
  if (UpperStr(name) != kGlobalMenu) CurrentMenuName = Cut(name, kScreenNameMax);
  if (!FileExists(name)) {
    WriteLocal("% Error : " + name + " file missing.\r\n");
    // A caller on line keeps what the call earned and is hung up in order.
    if (UserNumber != 0) SaveUser();
    SaveNodeState();
    FlushLog();
    HangUp();
    EndNode(0);
  }

  DosTextReader reader;
  OpenOrStop(reader, name);
  std::string line;
  NextLine(reader, line);
  LoadedMenu.PromptOverride.clear();
  if (!line.empty() && line[0] == '*') {
    RunMenuScriptLine(line.substr(1));
    NextLine(reader, line);
  }
  if (!line.empty() && line[0] == '@') {
    LoadedMenu.PromptOverride = line.substr(1);
    NextLine(reader, line);
  }
  ReadColourPrompt(name);
  TakeHeader(line);
  LoadedMenu.Commands.fill(MenuCommand{});

  SlotFill fill;
  FillSlots(reader, name, fill);
  CloseText(reader);
  if (HasSwitch("/G")) LoadGlobalCommands(fill);
}

}  // namespace zun
