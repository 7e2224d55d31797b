// The full-screen editor for ANSI callers: the text drawn on the caller's terminal at its
// own size and on the sysop's screen, edited with the keys of every common terminal, and
// stored exactly as the line editor stores it (the same lines, limits and cleaning).
#include <algorithm>
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/screen_editor_internal.h"
#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/clock.h"
#include "pc/exit.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "term/sysop_keys.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// The sysop's screen keeps its two status lines below the editor.
constexpr int kLocalRows = kLastSessionRow;
constexpr int kLocalCols = 80;
constexpr int kDefaultRows = 24;
constexpr int kDefaultCols = 80;
// How long the terminal has to answer the size question before 80 x 24 is taken.
constexpr int64_t kSizeAnswerMs = 1500;
// The status line follows a pause in typing this long.
constexpr int64_t kStatusDelayMs = 150;

// The caller's screen size, asked once a call.
int known_rows = 0, known_cols = 0;
ScreenEditor* active_editor = nullptr;

int64_t RealNowMs() { return int64_t(RealMsFor(double(ClockMs()))); }

void KeepDraftAtExit() {
  if (!active_editor) return;
  std::vector<std::string> lines = FinishedLines(active_editor->text);
  if (!lines.empty()) KeepDraft(lines);
}

// The keys of the PC keyboard, for a sysop typing at the console.
bool LocalKeyOf(int key, EditorKeyEvent& event) {
  struct Pair {
    int code;
    EditKey key;
  } static constexpr kKeys[] = {
      {kKeyUp, EditKey::kUp},           {kKeyDown, EditKey::kDown},         {kKeyLeft, EditKey::kLeft},
      {kKeyRight, EditKey::kRight},     {0x4700, EditKey::kHome},           {0x4F00, EditKey::kEnd},
      {0x4900, EditKey::kPageUp},       {0x5100, EditKey::kPageDown},       {0x5200, EditKey::kInsert},
      {0x5300, EditKey::kDelete},       {kKeyCtrlLeft, EditKey::kWordLeft}, {kKeyCtrlRight, EditKey::kWordRight},
  };
  for (const Pair& pair : kKeys)
    if (pair.code == key) return event = {pair.key}, true;
  if (key >= 256) return false;
  if (key == kKeyEsc) return event = {EditKey::kCommands}, true;
  if (ControlKeyOf(uint8_t(key), event.key)) return true;
  if (key < 32 || key == 255) return false;
  event = {EditKey::kCharacter, char(key)};
  return true;
}

// Takes what waits on both sides into the key queue; true when anything came.
bool PollInput(ScreenEditor& editor) {
  bool took = false;
  std::vector<EditorKeyEvent> keys;
  int64_t now = RealNowMs();
  if (!LocalSession) {
    uint8_t byte = 0;
    // A paste is taken in large bites, drawn once for each.
    for (int n = 0; n < 4096 && ComCharReady() && ComGetChar(&byte); ++n) {
      editor.decoder.Feed(byte, now, keys);
      took = true;
    }
  }
  editor.decoder.Timeout(now, keys);
  if (int key = ReadConsoleKey(); key != 0) {
    took = true;
    MarkActivity();
    EditorKeyEvent event;
    if (key >= 256 && TakeSysopKey(key) != SysopKeyResult::kNotSysopKey) {
      RedrawEditor(editor);  // chat, a window or a status change drew over the editor
    } else if (LocalKeyOf(key, event)) {
      keys.push_back(event);
    }
  }
  if (!keys.empty()) MarkActivity();
  editor.keys.insert(editor.keys.end(), keys.begin(), keys.end());
  return took;
}

void AskTerminalSize(ScreenEditor& editor) {
  known_rows = kDefaultRows;
  known_cols = kDefaultCols;
  // To the far corner and back: where the cursor ended is the screen's size.
  SendToCallerScreen("\x1b[s\x1b[999;999H\x1b[6n\x1b[u");
  int64_t until = RealNowMs() + kSizeAnswerMs;
  std::deque<EditorKeyEvent> typed;
  for (;;) {
    CheckCarrier();
    PollInput(editor);
    bool answered = false;
    while (!editor.keys.empty()) {
      EditorKeyEvent key = editor.keys.front();
      editor.keys.pop_front();
      if (key.key == EditKey::kCursorReport && !answered) {
        answered = true;
        known_rows = std::clamp(key.row, 10, 200);
        known_cols = std::clamp(key.col, 40, 250);
      } else if (key.key != EditKey::kCursorReport) {
        typed.push_back(key);  // typed ahead of the editor: kept for it
      }
    }
    if (answered || RealNowMs() >= until) break;
    IdleWait(20);
  }
  editor.keys = typed;
}

void SetUpViews(ScreenEditor& editor) {
  editor.views.clear();
  if (!LocalSession) {
    if (known_rows == 0) AskTerminalSize(editor);
    editor.views.push_back(EditorView{ScreenPainter(known_rows, known_cols), 0, true});
  }
  editor.views.push_back(EditorView{ScreenPainter(kLocalRows, kLocalCols, false), 0, false});
  // The margin is the line editor's, narrower only when the caller's screen is.
  int cols = editor.views.front().painter.Cols();
  editor.text.Margin = std::min(int(kWordWrapColumn), cols - 2);
}

bool SlashCommand(ScreenEditor& editor, EditorOutcome& outcome) {
  std::string line = editor.text.Lines[size_t(editor.text.Row)];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.size() != 2 || line[0] != '/' || !IsEditorCommand(line[1])) return false;
  editor.text.Lines[size_t(editor.text.Row)].clear();
  editor.text.Col = 0;
  outcome = RunEditorCommand(editor, line[1]);
  return true;
}

void Refuse(ScreenEditor& editor, const std::string& why) {
  SendToCallerScreen("\a");
  SayOnStatusLine(editor, why);
}

EditorOutcome HandleKey(ScreenEditor& editor, const EditorKeyEvent& key) {
  EditorText& t = editor.text;
  int page = TextRows(editor.views.front().painter.Rows());
  editor.heading.status_note.clear();
  EditorOutcome outcome = EditorOutcome::kGoOn;
  switch (key.key) {
    case EditKey::kCharacter:
      if (!TypeCharacter(t, key.character)) Refuse(editor, "The message is full: " + std::to_string(t.TypedLimit) + " lines.");
      break;
    case EditKey::kEnter:
      if (SlashCommand(editor, outcome)) break;
      if (!BreakLine(t)) Refuse(editor, "The message is full: " + std::to_string(t.TypedLimit) + " lines.");
      break;
    case EditKey::kTab:
      if (!TypeTab(t)) Refuse(editor, "No room for a tab.");
      break;
    case EditKey::kBackspace: Backspace(t); break;
    case EditKey::kDelete: DeleteForward(t); break;
    case EditKey::kDeleteLine: DeleteCurrentLine(t); break;
    case EditKey::kReformat: ReformatParagraph(t); break;
    case EditKey::kInsert: ToggleInsert(t); break;
    case EditKey::kUp: MoveUp(t); break;
    case EditKey::kDown: MoveDown(t); break;
    case EditKey::kLeft: MoveLeft(t); break;
    case EditKey::kRight: MoveRight(t); break;
    case EditKey::kHome: MoveHome(t); break;
    case EditKey::kEnd: MoveEnd(t); break;
    case EditKey::kPageUp: MoveUp(t, page); break;
    case EditKey::kPageDown: MoveDown(t, page); break;
    case EditKey::kWordLeft: MoveWordLeft(t); break;
    case EditKey::kWordRight: MoveWordRight(t); break;
    case EditKey::kQuote: RunQuoteWindow(editor); break;
    case EditKey::kHelp: ShowEditorHelp(editor); break;
    case EditKey::kRedraw:
      known_rows = 0;  // the caller may have resized the window: ask again
      SetUpViews(editor);
      RedrawEditor(editor);
      break;
    case EditKey::kCommands: outcome = RunEditorCommandLine(editor); break;
    case EditKey::kCursorReport: break;  // an answer nobody asked for
  }
  editor.dirty = true;
  return outcome;
}

}  // namespace

void SendToCallerScreen(const std::string& bytes) {
  if (LocalSession || bytes.empty()) return;
  ComSendString(bytes);
  CheckCarrier();
}

void SendToLocalScreen(const std::string& bytes) {
  if (!bytes.empty()) DosConsoleWrite(bytes);
}

void ShowEditor(ScreenEditor& editor, bool with_status) {
  bool defer = !with_status && editor.heading.status_note.empty() && !editor.window_open;
  for (EditorView& view : editor.views) {
    EditorFrame frame =
        BuildEditorFrame(editor.text, editor.heading, view.painter.Rows(), view.painter.Cols(), view.top);
    if (editor.window_open)
      OverlayWindow(editor.window.title, editor.window.lines, editor.window.picked, editor.window.current,
                    editor.window.first, view.painter.Rows(), frame);
    std::string bytes = view.painter.Paint(frame, defer && view.caller ? view.painter.Rows() - 1 : -1);
    if (view.caller)
      SendToCallerScreen(bytes);
    else
      SendToLocalScreen(bytes);
  }
  editor.dirty = false;
  editor.status_due_ms = defer ? RealNowMs() + kStatusDelayMs : 0;
}

void RedrawEditor(ScreenEditor& editor) {
  for (EditorView& view : editor.views) view.painter.Invalidate();
  editor.dirty = true;
}

EditorKeyEvent NextEditorKey(ScreenEditor& editor) {
  for (;;) {
    if (!editor.keys.empty()) {
      EditorKeyEvent key = editor.keys.front();
      editor.keys.pop_front();
      return key;
    }
    CheckCarrier();
    CheckTimeLeft();
    if (PollInput(editor)) continue;
    int64_t now = RealNowMs();
    if (editor.dirty)
      ShowEditor(editor, false);
    else if (editor.status_due_ms != 0 && now >= editor.status_due_ms)
      ShowEditor(editor, true);
    int64_t wait = editor.decoder.Pending() ? editor.decoder.MsUntilTimeout(now) : MsToNextSecond();
    if (editor.status_due_ms != 0) wait = std::min(wait, std::max<int64_t>(1, editor.status_due_ms - now));
    IdleWait(int(std::max<int64_t>(1, wait)));
  }
}

void LeaveEditorScreen(ScreenEditor& editor) {
  for (EditorView& view : editor.views) {
    std::string clear = view.painter.ClearBytes();
    if (view.caller)
      SendToCallerScreen(clear);
    else
      SendToLocalScreen(clear);
    view.painter.Invalidate();
  }
}

void SayOnStatusLine(ScreenEditor& editor, const std::string& note) {
  editor.heading.status_note = note;
  ShowEditor(editor);
}

EditorKeyEvent AskOnStatusLine(ScreenEditor& editor, const std::string& question) {
  editor.heading.status_note = question;
  // The question shows before its answer is read, even when the answer was typed ahead.
  ShowEditor(editor);
  EditorKeyEvent key = NextEditorKey(editor);
  editor.heading.status_note.clear();
  editor.dirty = true;
  return key;
}

bool RunScreenEditor(const std::vector<std::string>& start_lines) {
  ScreenEditor editor;
  editor.text.TypedLimit = kTypedLineLimit;
  editor.text.LineLimit = kMessageLineCount;
  if (!start_lines.empty()) LoadLines(editor.text, start_lines);
  editor.heading.to = ProperName(CurrentHeader.To);
  editor.heading.subject = CurrentHeader.Subject;
  editor.heading.quote_prefix = Entry.QuotePrefix;
  SetUpViews(editor);
  CurrentHeader.Received = 0;
  static bool hooked = false;
  if (!hooked) AtProgramExit(KeepDraftAtExit);
  hooked = true;
  active_editor = &editor;
  ShowEditor(editor);
  EditorOutcome outcome = EditorOutcome::kGoOn;
  while (outcome == EditorOutcome::kGoOn) outcome = HandleKey(editor, NextEditorKey(editor));
  active_editor = nullptr;
  ForgetDraft();
  RefreshStatusLines();
  return outcome == EditorOutcome::kSaved;
}

}  // namespace zun
