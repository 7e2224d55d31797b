#pragma once
// The full-screen editor's text: lines, the cursor and every edit, with word wrap at the
// right margin and the re-wrap of a paragraph. No I/O: the screen is drawn from it.
// Wrapping follows the line editor's rule, so the same typed text gives the same lines:
// a line that reaches the margin ends at its last blank (the blank dropped) and the word
// cut in two begins the next line; a line without a blank ends at the margin.
#include <string>
#include <vector>

namespace zun {

struct EditorText {
  std::vector<std::string> Lines{""};
  // SoftEnd[r]: line r was ended by a wrap, so the next line goes on with its paragraph
  // and takes what a later edit pushes off line r.
  std::vector<bool> SoftEnd{false};
  int Row = 0;  // the cursor, from 0
  int Col = 0;
  bool Insert = true;
  int Margin = 74;       // a line that reaches this many characters wraps
  int TypedLimit = 100;  // typing never makes more lines than this
  int LineLimit = 200;   // quoting may go on to here (the store's limit)
  int WantedCol = -1;    // the column Up and Down keep to, -1 when none
};

// Each edit returns false and changes nothing when it would go beyond a limit.
bool TypeCharacter(EditorText& text, char ch);
bool TypeTab(EditorText& text);
bool BreakLine(EditorText& text);  // Enter
void Backspace(EditorText& text);
void DeleteForward(EditorText& text);
void DeleteCurrentLine(EditorText& text);
void ReformatParagraph(EditorText& text);
// Lines put in above the cursor's line (below it when the cursor is inside a line with
// text), each ended as Enter would; false when they do not all fit (nothing is put in).
bool InsertLines(EditorText& text, const std::vector<std::string>& lines);
void ToggleInsert(EditorText& text);

void MoveLeft(EditorText& text);
void MoveRight(EditorText& text);
void MoveUp(EditorText& text, int rows = 1);
void MoveDown(EditorText& text, int rows = 1);
void MoveHome(EditorText& text);
void MoveEnd(EditorText& text);
void MoveWordLeft(EditorText& text);
void MoveWordRight(EditorText& text);

// The message as stored: every line, without the empty lines at the end.
std::vector<std::string> FinishedLines(const EditorText& text);
// Text taken back (a draft): hard-ended lines, the cursor at the end.
void LoadLines(EditorText& text, const std::vector<std::string>& lines);

}  // namespace zun
