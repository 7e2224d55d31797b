// LET target=source: the four forms of assignment between texts, variables and the
// caller's fields.
#include <string>

#include "script/script_internal.h"
#include "shared/text.h"

namespace zun {
namespace {

char Kind(const std::string& item) { return item.empty() ? '\0' : item[0]; }

}  // namespace

void LetStatement(ScriptRun& run, const std::string& operand) {
  size_t equals = operand.find('=');
  if (equals == std::string::npos) return;  // malformed: ignored
  std::string target = operand.substr(0, equals);
  std::string source = operand.substr(equals + 1);
  long n = ItemNumber(target);
  long m = ItemNumber(source);
  if (Kind(target) == '!' && !UserFieldInRange(run, n)) return;

  // LET !n=%m: the field takes the variable's text. What the variable holds is data
  // (often typed by the caller), so it is never read again as a "%" or "!" reference.
  if (Kind(target) == '!' && Kind(source) == '%') {
    const std::string* variable = ScriptVariable(run, m);
    if (variable) WriteUserField(run, n, *variable);
    return;
  }

  // Every other form ends up in variable n when the target is a variable or the source
  // a reference; check the numbers first, so a bad one changes nothing at all.
  std::string* variable_n = nullptr;
  if (Kind(target) == '%' || Kind(source) == '%' || Kind(source) == '!') {
    variable_n = ScriptVariable(run, n);
    if (!variable_n) return;
  }
  const std::string* variable_m = nullptr;
  if (Kind(source) == '%') {
    variable_m = ScriptVariable(run, m);
    if (!variable_m) return;
  }
  if (Kind(source) == '!' && !UserFieldInRange(run, m)) return;

  if (Kind(target) == '%') *variable_n = source;
  if (Kind(target) == '!') WriteUserField(run, n, source);
  if (Kind(source) == '!') {
    std::string value;
    if (ReadUserField(run, m, &value)) *variable_n = value;
  } else if (Kind(source) == '%') {
    *variable_n = *variable_m;
  }
}

void IfStatement(ScriptRun& run, const std::string& operand) {
  size_t equals = operand.find('=');
  size_t at = operand.find('@');
  if (equals == std::string::npos || at == std::string::npos || at < equals) return;  // malformed
  std::string value = operand.substr(equals + 1, at - equals - 1);
  std::string label = operand.substr(at + 1);

  const std::string* left = ScriptVariable(run, ItemNumber(operand.substr(0, equals)));
  if (!left) return;
  if (Kind(value) == '%') {
    const std::string* right = ScriptVariable(run, ItemNumber(value));
    if (!right) return;
    value = *right;
  }
  if (UpperStr(*left) == UpperStr(value)) GoToLabel(run, label);
}

}  // namespace zun
