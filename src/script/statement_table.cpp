// The statements of the language, one small routine each, and the keyword table.
#include <cstdint>
#include <string>

#include "messages/messages.h"
#include "node/node.h"
#include "script/script.h"
#include "script/script_internal.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kVariableMax = 80;
void (*menu_loader)(const std::string&) = nullptr;

void Run(ScriptRun& run, const std::string& name) {
  if (!LoadProgram(run, name)) run.Ended = true;
}
void Out(ScriptRun&, const std::string& text) { SendText(text); }
void OutLine(ScriptRun&, const std::string& text) { SendText(text + "\r\n"); }
void OutSpaced(ScriptRun&, const std::string& text) { SendText(text + " "); }
void OutCharacter(ScriptRun&, const std::string& code) {
  SendText(std::string(1, char(uint8_t(ParseDecimal(code)))));
}
void OutVariable(ScriptRun& run, const std::string& item) {
  if (const std::string* variable = ScriptVariable(run, ItemNumber(item))) SendText(*variable);
}
void In(ScriptRun& run, const std::string& item) {
  std::string* variable = ScriptVariable(run, ItemNumber(item));
  if (!variable) return;
  *variable = Cut(InputLine(""), kVariableMax);
}
void GoTo(ScriptRun& run, const std::string& label) { GoToLabel(run, label); }
void End(ScriptRun& run, const std::string&) { run.Ended = true; }
void ShowText(ScriptRun&, const std::string& name) { ShowTextFile(name); }
void TypeText(ScriptRun&, const std::string& name) { TypeTextFile(name); }
void More(ScriptRun&, const std::string&) { PauseForKey(); }
void CheckMail(ScriptRun&, const std::string& base) {
  long number = ParseDecimal(base);
  MailSummary(number < INT32_MIN || number > INT32_MAX ? 0 : int32_t(number));
}
void Questionnaire(ScriptRun&, const std::string& name) { RunQuestionnaire(name); }
void Hang(ScriptRun&, const std::string&) {
  if (LocalSession) return;
  ComDrainOutput();  // the script's goodbye reaches the caller before the line drops
  HangUp();
}
void Save(ScriptRun&, const std::string&) { SaveUser(); }
[[noreturn]] void Halt(ScriptRun&, const std::string&) {
  SaveNodeState();
  FlushLog();  // lines the script logged must not die with the node
  EndNode(0);  // the port is released with DTR on: the call stays up
}
void LoadText(ScriptRun&, const std::string& name) { LoadPrompts(name); }
void Menu(ScriptRun&, const std::string& name) {
  if (menu_loader) menu_loader(name);
}
void Audit(ScriptRun&, const std::string& text) { LogLine(text); }
void NewCaller(ScriptRun&, const std::string&) { SetNewCallerDefaults(); }

struct Statement {
  const char* keyword;
  StatementRoutine routine;
};

constexpr Statement kStatements[] = {
    {"RUN", Run},         {"OUT", Out},
    {"OUTL", OutLine},    {"OUTS", OutSpaced},
    {"OUTC", OutCharacter}, {"OUTV", OutVariable},
    {"IN", In},           {"LET", LetStatement},
    {"IF", IfStatement},  {"GOTO", GoTo},
    {"END", End},         {"TT", ShowText},
    {"ANSI", TypeText},   {"MORE", More},
    {"CM", CheckMail},    {"SCP", Questionnaire},
    {"HANG", Hang},       {"SAVE", Save},
    {"HALT", Halt},       {"LTXT", LoadText},
    {"MENU", Menu},       {"AUD", Audit},
    {"NULM", NewCaller},
};

}  // namespace

void SetMenuLoader(void (*load_menu)(const std::string&)) { menu_loader = load_menu; }

StatementRoutine FindStatement(const std::string& keyword) {
  for (const Statement& statement : kStatements)
    if (keyword == statement.keyword) return statement.routine;
  return nullptr;
}

}  // namespace zun
