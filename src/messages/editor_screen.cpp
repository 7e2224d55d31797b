#include "messages/editor_screen.h"

#include <algorithm>

namespace zun {
namespace {

constexpr int kHeadingRows = 2;  // the addressee and subject, then the keys
constexpr int kStatusRows = 1;

bool Padded(RowColour colour) {
  return colour == RowColour::kHeader || colour == RowColour::kStatus || colour == RowColour::kWindow ||
         colour == RowColour::kPicked;
}

std::string Fit(std::string text, int width, bool pad) {
  if (int(text.size()) > width) text.resize(size_t(width));
  if (pad) text.resize(size_t(width), ' ');
  return text;
}

}  // namespace

std::string ScreenPainter::Colour(RowColour colour) {
  if (colour_ == int(colour)) return "";
  colour_ = int(colour);
  switch (colour) {
    case RowColour::kText: return "\x1b[0m";
    case RowColour::kHeader: return "\x1b[0;1;37;44m";
    case RowColour::kKeys: return "\x1b[0;36m";
    case RowColour::kQuoted: return "\x1b[0;1;32m";
    case RowColour::kStatus: return "\x1b[0;30;46m";
    case RowColour::kWindow: return "\x1b[0;1;33;44m";
    case RowColour::kPicked: return "\x1b[0;30;47m";
  }
  return "";
}

std::string ScreenPainter::MoveTo(int row, int col) {
  std::string out;
  if (row_ == row && col_ == col) return out;
  if (row_ == row && col_ >= 0) {
    if (col == 0) {
      out = "\r";
    } else if (col < col_ && col_ - col <= 3) {
      out.assign(size_t(col_ - col), '\b');
    } else if (col > col_) {
      out = "\x1b[" + std::to_string(col - col_) + "C";
    }
  }
  if (out.empty()) out = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  row_ = row;
  col_ = col;
  return out;
}

std::string ScreenPainter::Paint(const EditorFrame& frame, int keep_row) {
  std::string out;
  bool redraw = !valid_;  // a cleared screen is drawn whole
  if (!valid_) {
    colour_ = int(RowColour::kText);
    out = ClearBytes();
    row_ = col_ = 0;
    shown_.assign(size_t(rows_), "");
    shown_colours_.assign(size_t(rows_), RowColour::kText);
    valid_ = true;
  }
  // The last column is never written: some terminals scroll or wrap there.
  int width = cols_ - 1;
  for (int r = 0; r < rows_ && r < int(frame.rows.size()); ++r) {
    if (r == keep_row && !redraw) continue;
    RowColour colour = frame.colours[size_t(r)];
    std::string want = Fit(frame.rows[size_t(r)], width, Padded(colour));
    std::string& have = shown_[size_t(r)];
    if (want == have && colour == shown_colours_[size_t(r)]) continue;
    size_t from = 0;
    if (colour == shown_colours_[size_t(r)])
      while (from < want.size() && from < have.size() && want[from] == have[from]) ++from;
    std::string tail = want.substr(from);
    // Of a row that keeps its length only the changed middle is sent.
    if (want.size() == have.size() && colour == shown_colours_[size_t(r)]) {
      size_t end = want.size();
      while (end > from && want[end - 1] == have[end - 1]) --end;
      tail = want.substr(from, end - from);
    }
    out += MoveTo(r, int(from));
    out += Colour(colour);
    out += tail;
    col_ = int(from + tail.size());
    if (col_ >= cols_) col_ = row_ = -1;
    if (want.size() < have.size() && colour == shown_colours_[size_t(r)]) {
      out += "\x1b[K";
    } else if (colour != shown_colours_[size_t(r)] && want.size() < have.size()) {
      out += Colour(RowColour::kText);
      out += "\x1b[K";
    }
    have = want;
    shown_colours_[size_t(r)] = colour;
  }
  out += MoveTo(frame.cursor_row, std::min(frame.cursor_col, width));
  return out;
}

std::string ScreenPainter::ClearBytes() const {
  if (whole_screen_) return "\x1b[0m\x1b[2J\x1b[H";
  std::string out = "\x1b[0m";
  for (int r = 1; r <= rows_; ++r) out += "\x1b[" + std::to_string(r) + ";1H\x1b[K";
  return out + "\x1b[H";
}

void OverlayWindow(const std::string& title, const std::vector<std::string>& lines, const std::vector<bool>& picked,
                   int current, int& first, int rows, EditorFrame& frame) {
  int start = kHeadingRows + TextRows(rows) / 3;
  int shown = rows - kStatusRows - start - 1;  // below the title
  if (shown < 1) return;
  if (current >= 0 && current < first) first = current;
  if (current >= first + shown) first = current - shown + 1;
  frame.rows[size_t(start)] = " " + title;
  frame.colours[size_t(start)] = RowColour::kWindow;
  for (int k = 0; k < shown; ++k) {
    size_t row = size_t(start + 1 + k);
    int line = first + k;
    if (line >= int(lines.size())) {
      frame.rows[row] = "";
      frame.colours[row] = RowColour::kWindow;
      continue;
    }
    bool mark = size_t(line) < picked.size() && picked[size_t(line)];
    frame.rows[row] = (mark ? "*" : " ") + lines[size_t(line)];
    frame.colours[row] = line == current ? RowColour::kPicked : RowColour::kWindow;
  }
  if (current >= 0) {
    frame.cursor_row = start + 1 + current - first;
    frame.cursor_col = 0;
  }
}

int TextRows(int rows) { return std::max(1, rows - kHeadingRows - kStatusRows); }

EditorFrame BuildEditorFrame(const EditorText& text, const EditorHeading& heading, int rows, int cols, int& top) {
  int text_rows = TextRows(rows);
  // The cursor's line off the screen: half a page moves, so typing on does not scroll
  // (and redraw) at every new line.
  if (text.Row < top || text.Row >= top + text_rows) top = std::max(0, text.Row - text_rows / 2);
  EditorFrame frame;
  frame.rows.push_back(" To: " + heading.to + "   Subject: " + heading.subject);
  frame.colours.push_back(RowColour::kHeader);
  std::string keys = " ESC menu  ^O quote  ^Y delete line  ^B re-wrap  ^V insert  /S save  /A abort  /? help";
  frame.rows.push_back(keys.substr(0, size_t(std::max(0, cols - 1))));
  frame.colours.push_back(RowColour::kKeys);
  for (int k = 0; k < text_rows; ++k) {
    size_t line = size_t(top + k);
    if (line >= text.Lines.size()) {
      frame.rows.push_back("");
      frame.colours.push_back(RowColour::kText);
      continue;
    }
    const std::string& shown = text.Lines[line];
    bool quoted = !heading.quote_prefix.empty() && shown.compare(0, heading.quote_prefix.size(), heading.quote_prefix) == 0;
    frame.rows.push_back(shown);
    frame.colours.push_back(quoted ? RowColour::kQuoted : RowColour::kText);
  }
  int left = std::max(0, text.TypedLimit - int(text.Lines.size()));
  // Fixed widths, so a keystroke changes a digit or two of the line and nothing else.
  auto field = [](int n, size_t width) {
    std::string digits = std::to_string(n);
    return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
  };
  std::string status = heading.status_note.empty()
                           ? " Line " + field(text.Row + 1, 3) + "  Col " + field(text.Col + 1, 2) + "  " +
                                 (text.Insert ? "Insert   " : "Overwrite") + "  " + field(left, 3) + " lines left"
                           : " " + heading.status_note;
  frame.rows.push_back(status);
  frame.colours.push_back(RowColour::kStatus);
  frame.cursor_row = heading.status_note.empty() ? kHeadingRows + text.Row - top : rows - 1;
  frame.cursor_col = heading.status_note.empty() ? text.Col : int(status.size());
  return frame;
}

}  // namespace zun
