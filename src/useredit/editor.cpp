#include <cstdio>
#include <string>

#include "shared/text.h"
#include "useredit/editor_io.h"
#include "useredit/field_edits.h"
#include "useredit/record_display.h"
#include "useredit/search.h"
#include "useredit/user_file.h"
#include "useredit/useredit.h"

namespace zun {
namespace {

constexpr const char* kCommandPrompt =
    "ENTER)next, P)revious, #)number, E)dit, S)earch, C)ontinue Search Q)uit: ";

// What the main loop does after a command.
enum class Next {
  kShowRecord,  // show the current record, then prompt
  kPromptOnly,  // prompt again without showing the record
  kRestart,     // close the file and start over at record 1
  kQuit,
  kEndOfInput,
  kNothingToEdit,
};

struct Session {
  UserFile users;
  long current = 1;
  SearchState search;
};

bool WholeNumber(const std::string& text, long& value) {
  bool ok = false;
  value = ParseDecimal(text, &ok);
  return ok;
}

// The commands of the main prompt. An answer to "Edit what field number" that is no
// field number comes here too, with numbers and E no longer looked at.
Next DoCommand(Session& s, const std::string& command, bool after_edit_question);

Next EditCommand(Session& s) {
  WriteText("Edit what field number (Enter to Quit): ");
  std::string answer;
  if (!ReadEditorLine(answer)) return Next::kEndOfInput;
  long field = 0;
  if (!WholeNumber(answer, field) || field < 1 || field > kEditableFields)
    return DoCommand(s, answer, true);

  const FieldEdit& edit = FieldEditFor(int(field));
  WriteLine();
  WriteLine(edit.message);
  WriteText("> ");
  std::string typed;
  if (!ReadEditorLine(typed)) return Next::kEndOfInput;  // nothing half-typed is stored
  ChangeUserRecord(s.users, s.current, edit.store, Cut(typed, edit.kept));
  return Next::kShowRecord;
}

Next DoCommand(Session& s, const std::string& command, bool after_edit_question) {
  long number = 0;
  if (command.empty()) {
    ++s.current;  // past the last record wraps to record 1 before it is shown
    return Next::kShowRecord;
  }
  if (!after_edit_question && WholeNumber(command, number)) {
    if (number >= 1 && number <= UserCount(s.users)) s.current = number;
    return Next::kShowRecord;
  }
  if (!after_edit_question && (command == "E" || command == "e")) return EditCommand(s);
  if (command == "P" || command == "p") {
    if (s.current <= 1) return Next::kRestart;
    --s.current;
    return Next::kShowRecord;
  }
  if (command == "#") {
    WriteLineCursorHidden(" Just type in the number at the command line, do not use #.");
    return Next::kPromptOnly;
  }
  if (command == "S" || command == "s")
    return NewSearch(s.users, s.search, s.current) ? Next::kShowRecord : Next::kEndOfInput;
  if (command == "C" || command == "c") {
    ContinueSearch(s.users, s.search, s.current);
    return Next::kShowRecord;
  }
  if (command == "Q" || command == "q") return Next::kQuit;
  return Next::kShowRecord;
}

// One run over the open file, from record 1, until a command ends it.
Next RunSession(Session& s) {
  Next next = Next::kShowRecord;
  for (;;) {
    long count = UserCount(s.users);
    if (count == 0) {
      WriteLine("ZUN.USR holds no user records: there is nothing to edit.");
      return Next::kNothingToEdit;
    }
    if (s.current > count) s.current = 1;
    if (next == Next::kShowRecord) ShowUserRecord(s.current, ReadUserRecord(s.users, s.current));
    WriteText(kCommandPrompt);
    std::string command;
    if (!ReadEditorLine(command)) return Next::kEndOfInput;
    next = DoCommand(s, command, false);
    if (next != Next::kShowRecord && next != Next::kPromptOnly) return next;
  }
}

}  // namespace

int RunUserEditor() {
  for (;;) {
    Session s;
    OpenUserFile(s.users);
    Next end = RunSession(s);
    CloseUserFile(s.users);
    if (end == Next::kRestart) continue;
    if (end == Next::kQuit) {
      WriteLine();
      WriteLine("Thank you for using ZUN-PC");
      WriteLine();
    } else if (end == Next::kEndOfInput) {
      WriteLine();  // finish the prompt's line
    }
    std::fflush(stdout);
    return 0;
  }
}

}  // namespace zun
