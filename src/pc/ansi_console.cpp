// The screen side of the ANSI.SYS driver: applies the parser's actions to video memory.
#include "pc/ansi_console.h"

#include <algorithm>
#include <string>

#include "pc/ansi_parser.h"
#include "pc/console_bell.h"
#include "pc/video.h"

namespace zun {
namespace {

struct AnsiConsoleState {
  AnsiParser parser;
  int foreground = 7, background = 0;  // PC colour numbers 0-7
  bool bold = false, blink = false, reverse = false, concealed = false;
  int saved_row = 1, saved_col = 1;
};

AnsiConsoleState con;

// ANSI colour order (black red green yellow blue magenta cyan white) to the PC's.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t Attribute() {
  int fg = con.foreground, bg = con.background;
  if (con.reverse) std::swap(fg, bg);
  if (con.concealed) fg = bg;
  uint8_t attr = uint8_t(fg | (bg << 4));
  if (con.bold) attr |= 0x08;
  if (con.blink) attr |= 0x80;
  return attr;
}

// The cursor while a write runs; written back to video memory at the end. Printed
// characters gather in a run along the row and reach video memory together.
struct Cursor {
  int row, col;
  std::string run;
  int run_row = 1, run_col = 1;
  uint8_t run_attr = 0;
};

void Flush(Cursor& c) {
  if (c.run.empty()) return;
  WriteDirect(c.run_row, c.run_col, c.run, c.run_attr);
  c.run.clear();
}

void LineFeed(Cursor& c) {
  if (++c.row > kScreenRows) {
    ScrollRectUp(ScreenRect{1, 1, kScreenRows, kScreenCols}, 1, Attribute());
    c.row = kScreenRows;
  }
}

void Show(Cursor& c, uint8_t ch) {
  uint8_t attr = Attribute();
  if (!c.run.empty() && attr != c.run_attr) Flush(c);
  if (c.run.empty()) {
    c.run_row = c.row;
    c.run_col = c.col;
    c.run_attr = attr;
  }
  c.run.push_back(char(ch));
  if (++c.col > kScreenCols) {
    Flush(c);
    c.col = 1;
    LineFeed(c);
  }
}

void Control(Cursor& c, uint8_t ch) {
  if (ch == '\r' || ch == '\n' || ch == '\b') Flush(c);  // the cursor moves
  switch (ch) {
    case '\r':
      c.col = 1;
      break;
    case '\n':
      LineFeed(c);
      break;
    case '\b':
      if (c.col > 1) --c.col;
      break;
    case '\t':  // DOS expands tabs to blanks up to the next multiple of 8
      do Show(c, ' ');
      while ((c.col - 1) % 8 != 0);
      break;
    case '\a':
      RingConsoleBell();
      break;
    default:  // other control codes have glyphs in CP437
      Show(c, ch);
  }
}

void SelectGraphicRendition(const AnsiAction& a) {
  for (int i = 0; i < std::max(a.param_count, 1); ++i) {
    int p = AnsiParam(a, i, 0);
    if (p == 0) {
      con.foreground = 7;
      con.background = 0;
      con.bold = con.blink = con.reverse = con.concealed = false;
    } else if (p == 1) {
      con.bold = true;
    } else if (p == 5) {
      con.blink = true;
    } else if (p == 7) {
      con.reverse = true;
    } else if (p == 8) {
      con.concealed = true;
    } else if (p >= 30 && p <= 37) {
      con.foreground = kAnsiToPc[p - 30];
    } else if (p >= 40 && p <= 47) {
      con.background = kAnsiToPc[p - 40];
    }
  }
}

void Sequence(Cursor& c, const AnsiAction& a) {
  if (a.marker != 0) return;  // mode settings (ESC[=7h, ESC[?25l ...): nothing to do
  int n = std::max(AnsiParam(a, 0, 1), 1);
  switch (a.byte) {
    case 'A':
      c.row = std::max(c.row - n, 1);
      break;
    case 'B':
      c.row = std::min(c.row + n, kScreenRows);
      break;
    case 'C':
      c.col = std::min(c.col + n, kScreenCols);
      break;
    case 'D':
      c.col = std::max(c.col - n, 1);
      break;
    case 'H':
    case 'f':
      c.row = std::clamp(AnsiParam(a, 0, 1), 1, kScreenRows);
      c.col = std::clamp(AnsiParam(a, 1, 1), 1, kScreenCols);
      break;
    case 's':
      con.saved_row = c.row;
      con.saved_col = c.col;
      break;
    case 'u':
      c.row = con.saved_row;
      c.col = con.saved_col;
      break;
    case 'J':
      if (AnsiParam(a, 0, 0) == 2) {
        FillRect(ScreenRect{1, 1, kScreenRows, kScreenCols}, ' ', Attribute());
        c.row = c.col = 1;
      }
      break;
    case 'K':
      FillRect(ScreenRect{c.row, c.col, c.row, kScreenCols}, ' ', Attribute());
      break;
    case 'm':
      SelectGraphicRendition(a);
      break;
    default:  // the rest of the VT100 set is not ANSI.SYS's: ignored
      break;
  }
}

}  // namespace

bool DosConsoleWrite(const std::string& bytes) {
  Cursor c{CursorRow(), CursorCol(), {}};
  AnsiAction action;
  for (unsigned char byte : bytes) {
    if (!AnsiParse(con.parser, byte, action)) continue;
    switch (action.type) {
      case AnsiActionType::kPrint:
        Show(c, action.byte);
        break;
      case AnsiActionType::kControl:
        Control(c, action.byte);
        break;
      case AnsiActionType::kCsi:
        Flush(c);
        Sequence(c, action);
        break;
    }
  }
  Flush(c);
  SetCursorPosition(c.row, c.col);
  return true;
}

void DosConsoleReset() { con = AnsiConsoleState{}; }

uint8_t DosConsoleAttribute() { return Attribute(); }

}  // namespace zun
