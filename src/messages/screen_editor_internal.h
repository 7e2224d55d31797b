// Shared by the files of the full-screen editor; not part of the messages subsystem's
// contract.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "messages/editor_keys.h"
#include "messages/editor_screen.h"
#include "messages/editor_text.h"

namespace zun {

// One screen the editor is drawn on: the caller's terminal, or the sysop's console.
struct EditorView {
  ScreenPainter painter;
  int top = 0;
  bool caller = false;  // the caller's terminal; otherwise the local screen
};

// An overlay over the lower text rows: the quote window or the help.
struct EditorWindow {
  std::string title;
  std::vector<std::string> lines;
  std::vector<bool> picked;
  int current = -1;  // the highlighted line, -1 when nothing is highlighted
  int first = 0;     // the first line shown
};

struct ScreenEditor {
  EditorText text;
  EditorHeading heading;
  EditorKeyDecoder decoder;
  std::deque<EditorKeyEvent> keys;
  std::vector<EditorView> views;
  EditorWindow window;
  bool window_open = false;
  bool dirty = true;
  int64_t status_due_ms = 0;  // when the caller's status line is to be brought up to date; 0: it is
};

// The next key from the caller or the sysop, drawing the screens whenever no key waits.
// Never returns when the carrier drops or the time is up: the node ends (and the
// program's exit keeps the text as a draft).
EditorKeyEvent NextEditorKey(ScreenEditor& editor);
// Draws what changed on every screen; with_status false leaves the caller's status line
// for a moment when the caller stops typing (a question or a word on it is always shown).
void ShowEditor(ScreenEditor& editor, bool with_status = true);
// Every screen drawn again from nothing (after a sysop key wrote over it).
void RedrawEditor(ScreenEditor& editor);
// Bytes for the caller's terminal only, and for the local screen only.
void SendToCallerScreen(const std::string& bytes);
void SendToLocalScreen(const std::string& bytes);
// Both screens cleared, the cursor at the top, ready for the node's own lines.
void LeaveEditorScreen(ScreenEditor& editor);
// A word on the status line, shown at once; it stays until the next key.
void SayOnStatusLine(ScreenEditor& editor, const std::string& note);
// A question on the status line; the key that answers it.
EditorKeyEvent AskOnStatusLine(ScreenEditor& editor, const std::string& question);

enum class EditorOutcome { kGoOn, kSaved, kAborted };
// The commands by their letters, from the command line and from a slash line alike:
// S save, A abort, Q quote, T title, H or ? help.
bool IsEditorCommand(char letter);
EditorOutcome RunEditorCommand(ScreenEditor& editor, char letter);
EditorOutcome RunEditorCommandLine(ScreenEditor& editor);
EditorOutcome SaveFromEditor(ScreenEditor& editor);
EditorOutcome AbortFromEditor(ScreenEditor& editor);
void EditSubject(ScreenEditor& editor);
void ShowEditorHelp(ScreenEditor& editor);
void RunQuoteWindow(ScreenEditor& editor);

}  // namespace zun
