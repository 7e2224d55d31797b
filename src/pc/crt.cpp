/*
 * Writes text into a window of the screen and keeps the window, colours and open flag in one
 * shared state. The cursor is held by the video layer in screen coordinates, and positions are
 * converted to and from the window's own here. ConsoleOutputWrite checks the flag, which is false
 * until CrtReset or ConsoleOutputOpen sets it, then hands over to CrtWrite, which does not look at
 * it.
 */
#include "pc/crt.h"

#include "pc/console_bell.h"

namespace zun {
namespace {

struct CrtState {
  ScreenRect window{1, 1, kScreenRows, kScreenCols};
  uint8_t text_attr = kLightGreyOnBlack;
  bool output_open = false;
};

CrtState crt;

// In a window ending at row 10, a step from row 10 scrolls the window by one and stays at 10; the
// column is left to the caller.
void NewLine(int& row) {
  ++row;
  if (row > crt.window.bottom) {
    ScrollRectUp(crt.window, 1, crt.text_attr);
    row = crt.window.bottom;
  }
}

}  // namespace

void CrtReset() {
  crt.window = ScreenRect{1, 1, kScreenRows, kScreenCols};
  crt.text_attr = kLightGreyOnBlack;
  crt.output_open = true;
  SetCursorPosition(1, 1);
}

void CrtWindow(int top, int left, int bottom, int right) {
  if (top < 1 || left < 1 || bottom > kScreenRows || right > kScreenCols || top > bottom ||
      left > right)
    return;
  crt.window = ScreenRect{top, left, bottom, right};
  SetCursorPosition(top, left);
}

ScreenRect CrtWindowRect() { return crt.window; }

void CrtTextColor(int foreground) {
  // Foreground 20 over 0x17 keeps 0x10 and adds 4; bit 4 of the 20 then sets blink, giving 0x94.
  uint8_t attr = uint8_t((crt.text_attr & 0x70) | (foreground & 0x0F));
  if (foreground & 0x90) attr |= 0x80;
  crt.text_attr = attr;
}

void CrtTextBackground(int background) {
  crt.text_attr = uint8_t((crt.text_attr & 0x8F) | ((background & 0x07) << 4));
}

void CrtSetTextAttr(uint8_t attr) { crt.text_attr = attr; }

uint8_t CrtTextAttr() { return crt.text_attr; }

void CrtGotoXY(int x, int y) {
  int row = crt.window.top + y - 1;
  int col = crt.window.left + x - 1;
  if (x < 1 || y < 1 || row > crt.window.bottom || col > crt.window.right) return;
  SetCursorPosition(row, col);
}

int CrtWhereX() { return CursorCol() - crt.window.left + 1; }

int CrtWhereY() { return CursorRow() - crt.window.top + 1; }

void CrtClrScr() {
  FillRect(crt.window, ' ', crt.text_attr);
  SetCursorPosition(crt.window.top, crt.window.left);
}

void CrtClrEol() {
  int row = CursorRow();
  FillRect(ScreenRect{row, CursorCol(), row, crt.window.right}, ' ', crt.text_attr);
}

void CrtWrite(const std::string& text) {
  int row = CursorRow();
  int col = CursorCol();
  for (unsigned char ch : text) {
    switch (ch) {
      case '\r':
        col = crt.window.left;
        break;
      case '\n':
        NewLine(row);
        break;
      case '\b':
        if (col > crt.window.left) --col;
        break;
      case '\a':
        RingConsoleBell();
        break;
      default:
        PutCell(row, col, ch, crt.text_attr);
        // Wrapping happens as soon as the last column is filled, so a character in the bottom
        // right cell scrolls the window at once.
        if (++col > crt.window.right) {
          col = crt.window.left;
          NewLine(row);
        }
    }
  }
  // The cursor moves once, after the whole text.
  SetCursorPosition(row, col);
}

void CrtWriteLine(const std::string& text) { CrtWrite(text + "\r\n"); }

void ConsoleOutputOpen() { crt.output_open = true; }

void ConsoleOutputClose() { crt.output_open = false; }

bool ConsoleOutputWrite(const std::string& text) {
  if (!crt.output_open) return false;
  CrtWrite(text);
  return true;
}

}  // namespace zun
