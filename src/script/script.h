// What the script subsystem offers: the sysop's command files (*.CMD), run line by line
// by a small language that talks to the caller, keeps answers in variables, reads and
// changes the caller's record and drives the node; and questionnaires (*.SCP), whose
// answers are appended to an answer file (*.ANS) for the sysop to read.
#pragma once
#include <string>

namespace zun {

// Variables %1..%23 of one run, each a text of at most 80; user fields !1..!15.
constexpr int kScriptVariableCount = 23;
constexpr int kScriptFieldCount = 15;
// How deep command files may start one another through menus whose "*" line runs a
// script (MENU inside a script); a deeper start is refused and logged, so a menu that
// loads itself cannot exhaust the stack.
constexpr int kScriptNestingMax = 16;

// Runs the command file (name as given; the current directory unless it has a path) to
// its end. A file that cannot be opened sends "Command file not found: " + name.
void RunCommandFile(const std::string& name);

// A menu's "*" first line (without the "*"): a statement of the language ("RUN X.CMD",
// "OUTL Welcome") runs as a one-line program; anything else names a command file.
// menu_name is the menu being loaded, named in script error reports.
void RunMenuScript(const std::string& line, const std::string& menu_name);

// Menu command code 24: N.SCP as a questionnaire when it exists, then N.CMD as a
// command file when it exists, then "Script/Command File N completed." in the log.
void RunScriptCommand(const std::string& name);

// Plays name.SCP to the caller, reading an answer at each ">" line, and appends the
// caller's block (separator, caller line, answers) to name.ANS, which is created when
// missing. A missing name.SCP does nothing but a log line.
void RunQuestionnaire(const std::string& name);

// The MENU statement loads a menu through the command loop's LoadMenu, which sits above
// the scripts (its "*" line runs one); the node's start connects the two.
void SetMenuLoader(void (*load_menu)(const std::string&));

}  // namespace zun
