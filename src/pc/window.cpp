#include "pc/window.h"

#include <memory>
#include <new>
#include <vector>

#include "pc/crt.h"
#include "pc/video.h"

namespace zun {
namespace {

struct FrameChars {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameChars kSingleFrame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDoubleFrame{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// What a window covers and what it replaced.
struct WindowRecord {
  ScreenRect outer;
  std::unique_ptr<VideoCell[]> saved;
  ScreenRect previous_window;
  uint8_t previous_attr;
  int previous_row, previous_col;
};

std::vector<WindowRecord>& Stack() {
  static std::vector<WindowRecord> stack = [] {
    std::vector<WindowRecord> s;
    s.reserve(kMaxWindows);  // opening never reallocates
    return s;
  }();
  return stack;
}

void DrawFrame(const ScreenRect& r, const FrameChars& f, uint8_t attr) {
  FillRect(ScreenRect{r.top, r.left + 1, r.top, r.right - 1}, f.horizontal, attr);
  FillRect(ScreenRect{r.bottom, r.left + 1, r.bottom, r.right - 1}, f.horizontal, attr);
  FillRect(ScreenRect{r.top + 1, r.left, r.bottom - 1, r.left}, f.vertical, attr);
  FillRect(ScreenRect{r.top + 1, r.right, r.bottom - 1, r.right}, f.vertical, attr);
  PutCell(r.top, r.left, f.top_left, attr);
  PutCell(r.top, r.right, f.top_right, attr);
  PutCell(r.bottom, r.left, f.bottom_left, attr);
  PutCell(r.bottom, r.right, f.bottom_right, attr);
}

void Restore(WindowRecord& w) {
  RestoreRect(w.outer, w.saved.get());
  const ScreenRect& p = w.previous_window;
  CrtWindow(p.top, p.left, p.bottom, p.right);
  CrtSetTextAttr(w.previous_attr);
  SetCursorPosition(w.previous_row, w.previous_col);
}

}  // namespace

void WindowKitReset() {
  Stack().clear();
  CrtWindow(1, 1, kScreenRows, kScreenCols);
  CrtSetTextAttr(kLightGreyOnBlack);
  CrtClrScr();
}

bool OpenWindow(int row, int col, int height, int width, int foreground, int background,
                FrameStyle frame) {
  int least = frame == FrameStyle::kNone ? 1 : 3;
  if (row < 1 || col < 1 || height < least || width < least ||
      row + height - 1 > kScreenRows || col + width - 1 > kScreenCols)
    return false;
  auto& stack = Stack();
  if (int(stack.size()) >= kMaxWindows) {
    CrtWriteLine("Too many windows!");
    return false;
  }
  WindowRecord w;
  w.outer = ScreenRect{row, col, row + height - 1, col + width - 1};
  w.saved.reset(new (std::nothrow) VideoCell[RectCellCount(w.outer)]);
  if (!w.saved) {
    CrtWriteLine("No memory available!");
    return false;
  }
  SaveRect(w.outer, w.saved.get());
  w.previous_window = CrtWindowRect();
  w.previous_attr = CrtTextAttr();
  w.previous_row = CursorRow();
  w.previous_col = CursorCol();
  stack.push_back(std::move(w));

  uint8_t attr = MakeAttribute(foreground, background);
  const ScreenRect& outer = stack.back().outer;
  ScreenRect inside = outer;
  if (frame != FrameStyle::kNone) {
    DrawFrame(outer, frame == FrameStyle::kSingle ? kSingleFrame : kDoubleFrame, attr);
    inside = ScreenRect{outer.top + 1, outer.left + 1, outer.bottom - 1, outer.right - 1};
  }
  CrtWindow(inside.top, inside.left, inside.bottom, inside.right);
  CrtSetTextAttr(attr);
  CrtClrScr();
  return true;
}

bool CloseWindow() {
  auto& stack = Stack();
  if (stack.empty()) return false;
  Restore(stack.back());
  stack.pop_back();
  return true;
}

void CloseAllWindows() {
  while (CloseWindow()) {
  }
}

int OpenWindowCount() { return int(Stack().size()); }

}  // namespace zun
