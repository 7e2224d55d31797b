// The full-screen editor's commands: the command line (ESC or Ctrl-Z), save, abort with
// its question, the subject, the help and the quote window.
#include <algorithm>
#include <cctype>
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/screen_editor_internal.h"
#include "shared/text.h"

namespace zun {
namespace {

char Upper(const EditorKeyEvent& key) {
  return key.key == EditKey::kCharacter ? char(std::toupper(static_cast<unsigned char>(key.character))) : 0;
}

bool Closes(const EditorKeyEvent& key) {
  char c = Upper(key);
  return key.key == EditKey::kCommands || key.key == EditKey::kQuote || c == 'Q' || c == 'X';
}

const char* const kHelpLines[] = {
    "Arrows, Home, End, PgUp, PgDn    move (Ctrl-A and Ctrl-E: line start and end)",
    "Ctrl-Left, Ctrl-Right             a word back or on",
    "Backspace, Delete (Ctrl-D)        rub out before or at the cursor",
    "Ctrl-Y                            delete the line",
    "Ctrl-V or Insert                  insert or overwrite",
    "Ctrl-B                            re-wrap the paragraph",
    "Ctrl-O                            quote the message you answer",
    "ESC or Ctrl-Z                     the command line: Save, Abort, Quote, Title",
    "/S /A /Q /T /? alone on a line    the same commands",
    "Ctrl-L                            draw the screen again",
};

}  // namespace

EditorOutcome SaveFromEditor(ScreenEditor& editor) {
  std::vector<std::string> lines = FinishedLines(editor.text);
  if (lines.empty()) {
    SayOnStatusLine(editor, "There is no text to save yet.");
    return EditorOutcome::kGoOn;
  }
  for (size_t k = 0; k < lines.size(); ++k) MessageLines[k + 1] = Cut(lines[k], kMessageLineWidth);
  Entry.LineCount = int(lines.size());
  LeaveEditorScreen(editor);
  if (SaveMessage()) return EditorOutcome::kSaved;
  // The base refused the message: the caller has read why; the text stays to try again.
  AskOnStatusLine(editor, "The message was not saved. Press a key to go back to it.");
  RedrawEditor(editor);
  return EditorOutcome::kGoOn;
}

EditorOutcome AbortFromEditor(ScreenEditor& editor) {
  if (Upper(AskOnStatusLine(editor, "Abort this message? (Y/N)")) != 'Y') return EditorOutcome::kGoOn;
  LeaveEditorScreen(editor);
  AbortEntry();
  return EditorOutcome::kAborted;
}

bool IsEditorCommand(char letter) {
  return std::string("SAQTH?").find(char(std::toupper(static_cast<unsigned char>(letter)))) != std::string::npos;
}

EditorOutcome RunEditorCommand(ScreenEditor& editor, char letter) {
  switch (char(std::toupper(static_cast<unsigned char>(letter)))) {
    case 'S': return SaveFromEditor(editor);
    case 'A': return AbortFromEditor(editor);
    case 'Q': RunQuoteWindow(editor); break;
    case 'T': EditSubject(editor); break;
    case 'H': case '?': ShowEditorHelp(editor); break;
    default: break;
  }
  return EditorOutcome::kGoOn;
}

EditorOutcome RunEditorCommandLine(ScreenEditor& editor) {
  EditorKeyEvent key =
      AskOnStatusLine(editor, "Command: S)ave  A)bort  Q)uote  T)itle  H)elp, any other key goes back");
  return key.key == EditKey::kCharacter ? RunEditorCommand(editor, key.character) : EditorOutcome::kGoOn;
}

void EditSubject(ScreenEditor& editor) {
  std::string subject = CurrentHeader.Subject;
  for (;;) {
    EditorKeyEvent key = AskOnStatusLine(editor, "Subject: " + subject);
    if (key.key == EditKey::kEnter) break;
    if (key.key == EditKey::kCommands) return;  // left as it was
    if (key.key == EditKey::kBackspace && !subject.empty()) subject.pop_back();
    if (key.key == EditKey::kCharacter && subject.size() < kHeaderNameWidth) subject += key.character;
  }
  // An empty subject would drop the message at the header dialogue; here it keeps the old.
  if (subject.find_first_not_of(' ') == std::string::npos) return;
  CurrentHeader.Subject = subject;
  editor.heading.subject = subject;
}

void ShowEditorHelp(ScreenEditor& editor) {
  editor.window = EditorWindow{"The editor's keys (any key goes back)", {}, {}, -1, 0};
  for (const char* line : kHelpLines) editor.window.lines.push_back(line);
  editor.window_open = true;
  AskOnStatusLine(editor, "Any key goes back to the message.");
  editor.window_open = false;
}

void RunQuoteWindow(ScreenEditor& editor) {
  const std::vector<std::string>& quote = Entry.QuoteLines;
  bool any = std::any_of(quote.begin(), quote.end(), [](const std::string& line) { return !line.empty(); });
  if (!any) {
    SayOnStatusLine(editor, "There is no message to quote.");
    return;
  }
  EditorWindow& w = editor.window;
  w = EditorWindow{"Quote: Up/Down move, Enter or Space picks a line, A all, ESC puts them in", quote,
                   std::vector<bool>(quote.size(), false), 0, 0};
  editor.window_open = true;
  int page = 8;
  for (;;) {
    editor.dirty = true;
    EditorKeyEvent key = AskOnStatusLine(editor, "Picked lines go in where the cursor is.");
    int last = int(w.lines.size()) - 1;
    if (Closes(key)) break;
    switch (key.key) {
      case EditKey::kUp: w.current = std::max(0, w.current - 1); break;
      case EditKey::kDown: w.current = std::min(last, w.current + 1); break;
      case EditKey::kPageUp: w.current = std::max(0, w.current - page); break;
      case EditKey::kPageDown: w.current = std::min(last, w.current + page); break;
      case EditKey::kHome: w.current = 0; break;
      case EditKey::kEnd: w.current = last; break;
      case EditKey::kEnter:
      case EditKey::kCharacter:
        if (Upper(key) == 'A') {
          std::fill(w.picked.begin(), w.picked.end(), true);
        } else if (key.key == EditKey::kEnter || key.character == ' ') {
          w.picked[size_t(w.current)] = !w.picked[size_t(w.current)];
          w.current = std::min(last, w.current + 1);
        }
        break;
      default: break;
    }
  }
  editor.window_open = false;
  std::vector<std::string> lines;
  for (size_t k = 0; k < w.lines.size(); ++k)
    if (w.picked[k]) lines.push_back(Cut(Entry.QuotePrefix + w.lines[k], kMessageLineWidth));
  if (!InsertLines(editor.text, lines)) SayOnStatusLine(editor, "Not all of those lines fit in the message.");
  editor.dirty = true;
}

}  // namespace zun
