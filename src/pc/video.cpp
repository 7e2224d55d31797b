#include "pc/video.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace zun {
namespace {

struct VideoMemory {
  VideoCell cells[kScreenRows][kScreenCols];
  int cursor_row = 1, cursor_col = 1;
  CursorShape cursor_shape = CursorShape::kUnderline;
};

std::mutex video_mutex;
VideoMemory video;
std::atomic<uint64_t> change_count{0};
std::atomic<void (*)()> change_hook{nullptr};
std::atomic<bool> hook_armed{false};

// Called with video_mutex held; the hook runs after the lock is released.
void Changed() { change_count.fetch_add(1, std::memory_order_release); }

void NotifyWatcher() {
  void (*hook)() = change_hook.load(std::memory_order_acquire);
  if (hook && hook_armed.exchange(false)) hook();
}

// The part of the rectangle on the screen; false when nothing is left.
bool Clip(const ScreenRect& in, ScreenRect& out) {
  out.top = std::max(in.top, 1);
  out.left = std::max(in.left, 1);
  out.bottom = std::min(in.bottom, kScreenRows);
  out.right = std::min(in.right, kScreenCols);
  return out.top <= out.bottom && out.left <= out.right;
}

bool OnScreen(int row, int col) {
  return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
}

}  // namespace

uint8_t MakeAttribute(int foreground, int background) {
  uint8_t attr = uint8_t((foreground & 0x0F) | ((background & 0x07) << 4));
  if (foreground & 0x90) attr |= 0x80;  // 16-31, or bit 7 set directly
  return attr;
}

void VideoReset(uint8_t attr) {
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    for (auto& row : video.cells)
      for (auto& cell : row) cell = VideoCell{' ', attr};
    video.cursor_row = 1;
    video.cursor_col = 1;
    Changed();
  }
  NotifyWatcher();
}

void WriteDirect(int row, int col, const std::string& text, uint8_t attr) {
  if (text.empty() || !OnScreen(row, col)) return;
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    int offset = (row - 1) * kScreenCols + (col - 1);
    for (unsigned char ch : text) {
      if (offset >= kScreenRows * kScreenCols) break;
      video.cells[offset / kScreenCols][offset % kScreenCols] = VideoCell{ch, attr};
      ++offset;
    }
    Changed();
  }
  NotifyWatcher();
}

void SetRectAttribute(const ScreenRect& rect, uint8_t attr) {
  ScreenRect r;
  if (!Clip(rect, r)) return;
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) video.cells[y - 1][x - 1].attr = attr;
    Changed();
  }
  NotifyWatcher();
}

void FillRect(const ScreenRect& rect, uint8_t ch, uint8_t attr) {
  ScreenRect r;
  if (!Clip(rect, r)) return;
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) video.cells[y - 1][x - 1] = VideoCell{ch, attr};
    Changed();
  }
  NotifyWatcher();
}

void ScrollRectUp(const ScreenRect& rect, int lines, uint8_t attr) {
  ScreenRect r;
  if (lines <= 0 || !Clip(rect, r)) return;
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    int width = r.right - r.left + 1;
    for (int y = r.top; y <= r.bottom; ++y) {
      VideoCell* dst = &video.cells[y - 1][r.left - 1];
      int from = y + lines;
      if (from <= r.bottom) {
        const VideoCell* src = &video.cells[from - 1][r.left - 1];
        std::copy(src, src + width, dst);
      } else {
        std::fill(dst, dst + width, VideoCell{' ', attr});
      }
    }
    Changed();
  }
  NotifyWatcher();
}

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    video.cells[row - 1][col - 1] = VideoCell{ch, attr};
    Changed();
  }
  NotifyWatcher();
}

VideoCell ReadCell(int row, int col) {
  if (!OnScreen(row, col)) return VideoCell{};
  std::lock_guard<std::mutex> lock(video_mutex);
  return video.cells[row - 1][col - 1];
}

size_t RectCellCount(const ScreenRect& rect) {
  ScreenRect r;
  if (!Clip(rect, r)) return 0;
  return size_t(r.bottom - r.top + 1) * size_t(r.right - r.left + 1);
}

void SaveRect(const ScreenRect& rect, VideoCell* out) {
  ScreenRect r;
  if (!Clip(rect, r)) return;
  std::lock_guard<std::mutex> lock(video_mutex);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) *out++ = video.cells[y - 1][x - 1];
}

void RestoreRect(const ScreenRect& rect, const VideoCell* cells) {
  ScreenRect r;
  if (!Clip(rect, r)) return;
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) video.cells[y - 1][x - 1] = *cells++;
    Changed();
  }
  NotifyWatcher();
}

void SetCursorPosition(int row, int col) {
  row = std::clamp(row, 1, kScreenRows);
  col = std::clamp(col, 1, kScreenCols);
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    if (video.cursor_row == row && video.cursor_col == col) return;
    video.cursor_row = row;
    video.cursor_col = col;
    Changed();
  }
  NotifyWatcher();
}

int CursorRow() {
  std::lock_guard<std::mutex> lock(video_mutex);
  return video.cursor_row;
}

int CursorCol() {
  std::lock_guard<std::mutex> lock(video_mutex);
  return video.cursor_col;
}

void SetCursorShape(CursorShape shape) {
  {
    std::lock_guard<std::mutex> lock(video_mutex);
    if (video.cursor_shape == shape) return;
    video.cursor_shape = shape;
    Changed();
  }
  NotifyWatcher();
}

CursorShape GetCursorShape() {
  std::lock_guard<std::mutex> lock(video_mutex);
  return video.cursor_shape;
}

uint64_t VideoChangeCount() { return change_count.load(std::memory_order_acquire); }

void TakeSnapshot(ScreenSnapshot& out) {
  std::lock_guard<std::mutex> lock(video_mutex);
  std::copy(&video.cells[0][0], &video.cells[0][0] + kScreenRows * kScreenCols, &out.cells[0][0]);
  out.cursor_row = video.cursor_row;
  out.cursor_col = video.cursor_col;
  out.cursor_shape = video.cursor_shape;
  out.change_count = change_count.load(std::memory_order_acquire);
}

void SetVideoChangeHook(void (*hook)()) {
  change_hook.store(hook, std::memory_order_release);
  hook_armed.store(hook != nullptr);
}

void ArmVideoChangeHook() { hook_armed.store(true); }

}  // namespace zun
