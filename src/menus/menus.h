// What the menu subsystem offers: the sysop's menu definition files (MENU<suffix>.DEF,
// *.GO, GLOBAL.DEF and the .ANS colour prompts) loaded into the node's one current menu,
// and the command loop that shows it, reads the caller's commands and runs them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zun {

// ---- Menu definition -------------------------------------------------------------
constexpr int kMenuSlots = 50;

struct MenuCommand {
  std::string Key = "!!!!!!!!!";  // 9 characters, trailing blanks kept
  uint8_t Code = 0;                // the CommandCode; 0 never runs
  int16_t MinLevel = 0;
  std::string Text;      // the echo text, at most 29, trailing blanks kept
  std::string Argument;  // at most 29, trailing blanks kept
};

struct MenuDefinition {
  std::array<MenuCommand, kMenuSlots> Commands;  // slot k is Commands[k - 1]
  std::string NoviceMenuFile;  // at most 12
  std::string ExpertMenuFile;  // at most 12
  std::string PromptOverride;  // from the "@" line, at most 80
  std::string ColourPrompt;    // first line of the menu's .ANS file, at most 80
};

// The node's current menu, replaced as a whole by each LoadMenu.
extern MenuDefinition LoadedMenu;
// The last menu file loaded other than GLOBAL.DEF (at most 12): the door exit hands it
// over so that the caller comes back to the same menu.
extern std::string CurrentMenuName;

// Loads the menu file (name as given, at most 80; the current directory unless it has
// a path), then GLOBAL.DEF's commands after its own when the command tail holds "/G".
// A missing menu file ends the node (exit code 0) after telling the local screen.
void LoadMenu(const std::string& name);

// One command line of a menu file or GLOBAL.DEF in its fixed columns. A number field
// reads as 0 unless it is digits right-aligned in its columns after leading blanks.
MenuCommand ParseMenuCommand(const std::string& line);

// The "*" first line of a menu file: the rest of the line run as one statement of the
// script language.
void RunMenuScriptLine(const std::string& statement);

// ---- Command loop ----------------------------------------------------------------
// The line typed at the menu prompt (at most 80) and its first word; commands that
// take an operand read it from CommandLine.
extern std::string CommandLine;
extern std::string CommandWord;
// The chosen command's code, and its Text and Argument without trailing blanks: the
// working copies that command routines read (and may change; the slot never changes).
extern uint8_t CommandCode;
extern std::string CommandText;
extern std::string CommandArgument;

// One caller's session from the first menu to the log-off (code 14), after which it
// returns; every other end of a session ends the node elsewhere.
void CommandLoop();

// Rubs out the last n characters the caller typed: n backspaces, n blanks and n
// backspaces, as one text of at most 80 characters.
void EraseChars(int n);

// A name the caller typed may be opened only when it is a plain file name: no drive,
// no directory (":", "\", "/") and no "..", so it never reaches outside the board.
bool IsPlainFileName(const std::string& name);

}  // namespace zun
