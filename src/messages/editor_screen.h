#pragma once
// Drawing the full-screen editor: a frame (what each row should show) and the painter
// that sends a terminal only what differs from what it shows, so a keystroke costs a
// few bytes even at 2400 bps. No I/O here: frames in, bytes out.
#include <string>
#include <vector>

#include "messages/editor_text.h"

namespace zun {

enum class RowColour { kText, kHeader, kKeys, kQuoted, kStatus, kWindow, kPicked };

struct EditorFrame {
  std::vector<std::string> rows;  // one per screen row, from the top
  std::vector<RowColour> colours;
  int cursor_row = 0;  // from 0
  int cursor_col = 0;
};

class ScreenPainter {
 public:
  // whole_screen: the terminal is the editor's alone and may be cleared at once;
  // otherwise (the sysop's screen with its status lines) only the editor's rows are.
  ScreenPainter(int rows, int cols, bool whole_screen = true) : rows_(rows), cols_(cols), whole_screen_(whole_screen) {}
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // The next paint clears the screen and draws every row.
  void Invalidate() { valid_ = false; }
  // keep_row: a row left as the terminal shows it, for now (the status line while the
  // caller types on, so a keystroke costs its echo alone at low speeds).
  std::string Paint(const EditorFrame& frame, int keep_row = -1);
  // Bytes that clear the editor's rows and put the cursor at the top.
  std::string ClearBytes() const;

 private:
  std::string MoveTo(int row, int col);
  std::string Colour(RowColour colour);
  int rows_, cols_;
  bool whole_screen_;
  bool valid_ = false;
  std::vector<std::string> shown_;
  std::vector<RowColour> shown_colours_;
  int row_ = -1, col_ = -1;  // the terminal's cursor, -1 when not known
  int colour_ = -1;          // the terminal's colour, -1 when not known
};

// What the editor shows besides its text.
struct EditorHeading {
  std::string to;
  std::string subject;
  std::string quote_prefix;  // lines beginning with it are drawn as quoted
  std::string status_note;   // replaces the status line when not empty (a question, a message)
};

// The frame for text on a screen of rows x cols; top is the first text line shown,
// moved so the cursor's line is on screen.
EditorFrame BuildEditorFrame(const EditorText& text, const EditorHeading& heading, int rows, int cols, int& top);
// A window (lines with a title, a highlighted line, picked lines marked) drawn over the
// lower text rows of the frame; first is moved so the highlighted line shows.
void OverlayWindow(const std::string& title, const std::vector<std::string>& lines, const std::vector<bool>& picked,
                   int current, int& first, int rows, EditorFrame& frame);
// Text lines on a screen of that many rows.
int TextRows(int rows);

}  // namespace zun
