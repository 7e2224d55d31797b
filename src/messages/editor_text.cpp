#include "messages/editor_text.h"

#include <algorithm>

namespace zun {
namespace {

int Length(const EditorText& t, int row) { return int(t.Lines[size_t(row)].size()); }
int LineCount(const EditorText& t) { return int(t.Lines.size()); }

void InsertRow(EditorText& t, int row, const std::string& line, bool soft) {
  t.Lines.insert(t.Lines.begin() + row, line);
  t.SoftEnd.insert(t.SoftEnd.begin() + row, soft);
}

void EraseRow(EditorText& t, int row) {
  t.Lines.erase(t.Lines.begin() + row);
  t.SoftEnd.erase(t.SoftEnd.begin() + row);
  if (t.Lines.empty()) {
    t.Lines.assign(1, "");
    t.SoftEnd.assign(1, false);
  }
}

// Where a line at or beyond the margin ends: the kept length and where the carried
// rest begins (one past a dropped blank). kept == size when nothing is carried.
void BreakPoint(const std::string& line, size_t margin, size_t& kept, size_t& rest) {
  std::string head = line.substr(0, margin);
  size_t blank = head.rfind(' ');
  if (head.back() == ' ' || blank == std::string::npos) {
    kept = rest = std::min(line.size(), margin);
  } else {
    kept = blank;
    rest = blank + 1;
  }
}

// Wraps line row and those its carry reaches, moving the cursor with its character.
void WrapFrom(EditorText& t, int row) {
  size_t margin = size_t(t.Margin);
  while (row < LineCount(t) && t.Lines[size_t(row)].size() >= margin) {
    std::string& line = t.Lines[size_t(row)];
    size_t kept = 0, rest = 0;
    BreakPoint(line, margin, kept, rest);
    if (rest >= line.size()) return;  // full, nothing to carry
    std::string carry = line.substr(rest);
    line.resize(kept);
    bool cursor_moves = t.Row == row && size_t(t.Col) > kept;
    int cursor_in_carry = cursor_moves ? std::max(0, t.Col - int(rest)) : 0;
    if (t.SoftEnd[size_t(row)] && row + 1 < LineCount(t)) {
      std::string& next = t.Lines[size_t(row + 1)];
      bool join = !next.empty() && carry.back() != ' ';
      if (t.Row == row + 1) t.Col += int(carry.size()) + (join ? 1 : 0);
      next = carry + (join ? " " : "") + next;
    } else {
      if (t.Row > row) ++t.Row;
      InsertRow(t, row + 1, carry, t.SoftEnd[size_t(row)]);
      t.SoftEnd[size_t(row)] = true;
    }
    if (cursor_moves) {
      t.Row = row + 1;
      t.Col = cursor_in_carry;
    }
    ++row;
  }
}

// Runs an edit on a copy and keeps it only within the limits.
template <typename Edit>
bool Checked(EditorText& t, int limit, Edit edit) {
  EditorText trial = t;
  edit(trial);
  if (LineCount(trial) > limit && LineCount(trial) > LineCount(t)) return false;
  t = std::move(trial);
  return true;
}

}  // namespace

bool TypeCharacter(EditorText& text, char ch) {
  return Checked(text, text.TypedLimit, [ch](EditorText& t) {
    t.WantedCol = -1;
    // A full line at the cursor: the character begins the next line instead.
    if (t.Col >= t.Margin && t.Col >= Length(t, t.Row)) {
      if (t.SoftEnd[size_t(t.Row)] && t.Row + 1 < LineCount(t)) {
        ++t.Row;
        t.Col = 0;
        if (!t.Lines[size_t(t.Row)].empty() && ch != ' ') t.Lines[size_t(t.Row)].insert(0, " ");
      } else {
        InsertRow(t, t.Row + 1, "", t.SoftEnd[size_t(t.Row)]);
        t.SoftEnd[size_t(t.Row)] = true;
        ++t.Row;
        t.Col = 0;
      }
    }
    std::string& line = t.Lines[size_t(t.Row)];
    if (!t.Insert && t.Col < int(line.size()))
      line[size_t(t.Col)] = ch;
    else
      line.insert(size_t(t.Col), 1, ch);
    ++t.Col;
    WrapFrom(t, t.Row);
  });
}

bool TypeTab(EditorText& text) {
  int spaces = 8 - text.Col % 8;
  EditorText trial = text;
  for (int i = 0; i < spaces; ++i)
    if (!TypeCharacter(trial, ' ')) return false;
  text = std::move(trial);
  return true;
}

bool BreakLine(EditorText& text) {
  return Checked(text, text.TypedLimit, [](EditorText& t) {
    std::string& line = t.Lines[size_t(t.Row)];
    std::string right = line.substr(std::min(size_t(t.Col), line.size()));
    line.resize(std::min(size_t(t.Col), line.size()));
    InsertRow(t, t.Row + 1, right, t.SoftEnd[size_t(t.Row)]);
    t.SoftEnd[size_t(t.Row)] = false;
    ++t.Row;
    t.Col = 0;
    t.WantedCol = -1;
  });
}

void Backspace(EditorText& t) {
  t.WantedCol = -1;
  if (t.Col > 0) {
    std::string& line = t.Lines[size_t(t.Row)];
    if (t.Col <= int(line.size())) line.erase(size_t(t.Col - 1), 1);
    --t.Col;
    return;
  }
  if (t.Row == 0) return;
  // At a line's start: the line joins the one above, as one paragraph again.
  int above = t.Row - 1;
  t.Col = Length(t, above);
  t.Lines[size_t(above)] += t.Lines[size_t(t.Row)];
  t.SoftEnd[size_t(above)] = t.SoftEnd[size_t(t.Row)];
  EraseRow(t, t.Row);
  t.Row = above;
  WrapFrom(t, above);
}

void DeleteForward(EditorText& t) {
  t.WantedCol = -1;
  std::string& line = t.Lines[size_t(t.Row)];
  if (t.Col < int(line.size())) {
    line.erase(size_t(t.Col), 1);
    return;
  }
  if (t.Row + 1 >= LineCount(t)) return;
  line.resize(size_t(t.Col), ' ');
  line += t.Lines[size_t(t.Row + 1)];
  t.SoftEnd[size_t(t.Row)] = t.SoftEnd[size_t(t.Row + 1)];
  EraseRow(t, t.Row + 1);
  WrapFrom(t, t.Row);
}

void DeleteCurrentLine(EditorText& t) {
  if (t.Row > 0 && t.SoftEnd[size_t(t.Row - 1)]) t.SoftEnd[size_t(t.Row - 1)] = t.SoftEnd[size_t(t.Row)];
  EraseRow(t, t.Row);
  t.Row = std::min(t.Row, LineCount(t) - 1);
  t.Col = std::min(t.Col, Length(t, t.Row));
}

void ReformatParagraph(EditorText& t) {
  // The paragraph: the lines with text around the cursor, up to blank lines.
  if (t.Lines[size_t(t.Row)].empty()) return;
  int first = t.Row, last = t.Row;
  while (first > 0 && !t.Lines[size_t(first - 1)].empty()) --first;
  while (last + 1 < LineCount(t) && !t.Lines[size_t(last + 1)].empty()) ++last;
  std::string joined;
  for (int r = first; r <= last; ++r) {
    std::string line = t.Lines[size_t(r)];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!joined.empty() && !line.empty()) joined += ' ';
    joined += line;
  }
  for (int r = last; r > first; --r) EraseRow(t, r);
  t.Lines[size_t(first)] = joined;
  t.SoftEnd[size_t(first)] = false;
  t.Row = first;
  t.Col = int(joined.size());
  WrapFrom(t, first);
  // The cursor ends behind the paragraph's last character.
  while (t.Row + 1 < LineCount(t) && t.SoftEnd[size_t(t.Row)]) ++t.Row;
  t.Col = Length(t, t.Row);
  t.SoftEnd[size_t(t.Row)] = false;
}

bool InsertLines(EditorText& t, const std::vector<std::string>& lines) {
  if (lines.empty()) return true;
  if (LineCount(t) + int(lines.size()) + 1 > t.LineLimit) return false;
  int at = t.Col > 0 && !t.Lines[size_t(t.Row)].empty() ? t.Row + 1 : t.Row;
  if (at > 0) t.SoftEnd[size_t(at - 1)] = false;
  for (size_t i = 0; i < lines.size(); ++i) InsertRow(t, at + int(i), lines[i], false);
  // Typing goes on below the lines put in, on a line of its own.
  t.Row = at + int(lines.size());
  if (t.Row >= LineCount(t)) InsertRow(t, t.Row, "", false);
  t.Col = 0;
  t.WantedCol = -1;
  return true;
}

void ToggleInsert(EditorText& t) { t.Insert = !t.Insert; }

void MoveLeft(EditorText& t) {
  t.WantedCol = -1;
  if (t.Col > 0) {
    --t.Col;
  } else if (t.Row > 0) {
    --t.Row;
    t.Col = Length(t, t.Row);
  }
}

void MoveRight(EditorText& t) {
  t.WantedCol = -1;
  if (t.Col < Length(t, t.Row)) {
    ++t.Col;
  } else if (t.Row + 1 < LineCount(t)) {
    ++t.Row;
    t.Col = 0;
  }
}

void MoveUp(EditorText& t, int rows) {
  if (t.WantedCol < 0) t.WantedCol = t.Col;
  t.Row = std::max(0, t.Row - rows);
  t.Col = std::min(t.WantedCol, Length(t, t.Row));
}

void MoveDown(EditorText& t, int rows) {
  if (t.WantedCol < 0) t.WantedCol = t.Col;
  t.Row = std::min(LineCount(t) - 1, t.Row + rows);
  t.Col = std::min(t.WantedCol, Length(t, t.Row));
}

void MoveHome(EditorText& t) {
  t.WantedCol = -1;
  t.Col = 0;
}

void MoveEnd(EditorText& t) {
  t.WantedCol = -1;
  t.Col = Length(t, t.Row);
}

void MoveWordLeft(EditorText& t) {
  t.WantedCol = -1;
  if (t.Col == 0) return MoveLeft(t);
  const std::string& line = t.Lines[size_t(t.Row)];
  int c = std::min(t.Col, int(line.size()));
  while (c > 0 && line[size_t(c - 1)] == ' ') --c;
  while (c > 0 && line[size_t(c - 1)] != ' ') --c;
  t.Col = c;
}

void MoveWordRight(EditorText& t) {
  t.WantedCol = -1;
  const std::string& line = t.Lines[size_t(t.Row)];
  if (t.Col >= int(line.size())) return MoveRight(t);
  size_t c = size_t(t.Col);
  while (c < line.size() && line[c] != ' ') ++c;
  while (c < line.size() && line[c] == ' ') ++c;
  t.Col = int(c);
}

std::vector<std::string> FinishedLines(const EditorText& t) {
  std::vector<std::string> lines = t.Lines;
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void LoadLines(EditorText& t, const std::vector<std::string>& lines) {
  t.Lines = lines.empty() ? std::vector<std::string>{""} : lines;
  t.SoftEnd.assign(t.Lines.size(), false);
  t.Row = int(t.Lines.size()) - 1;
  t.Col = Length(t, t.Row);
  t.WantedCol = -1;
}

}  // namespace zun
