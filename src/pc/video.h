// Text video memory: 80 x 25 cells of a CP437 character and its attribute, and the
// hardware cursor with its shape. Rows and columns are 1-based screen positions.
// Everything on the screen (the window kit, the CRT channel, the CON device) writes
// here; the host renderer and the headless dump read it back through snapshots.
// Writes come from the program's thread; a snapshot may be taken from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zun {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr uint8_t kLightGreyOnBlack = 0x07;

struct VideoCell {
  uint8_t ch = ' ';
  uint8_t attr = kLightGreyOnBlack;
  bool operator==(const VideoCell&) const = default;
};

// The cursor as the BIOS sets it: an underline on scan lines 12-13, or hidden.
enum class CursorShape { kUnderline, kHidden };

// A rectangle of the screen, bounds included (1-based).
struct ScreenRect {
  int top, left, bottom, right;
};

struct ScreenSnapshot {
  VideoCell cells[kScreenRows][kScreenCols];
  int cursor_row, cursor_col;
  CursorShape cursor_shape;
  uint64_t change_count;  // VideoChangeCount() when the snapshot was taken
};

// The colour attribute of a CRT colour pair: foreground + 16 x background, where a
// foreground of 16-31 is colour (foreground - 16) blinking, which sets bit 7.
uint8_t MakeAttribute(int foreground, int background);

// Whole screen blanks in the attribute, cursor home (the BIOS mode set).
void VideoReset(uint8_t attr);

// Writes the text into video memory from the position on, in the attribute, as the
// memory is laid out: past column 80 it goes on at column 1 of the next row, and what
// would fall past row 25 is dropped. The cursor does not move.
void WriteDirect(int row, int col, const std::string& text, uint8_t attr);
// Sets the attribute of every cell of the rectangle (clipped to the screen), leaving
// the characters.
void SetRectAttribute(const ScreenRect& rect, uint8_t attr);
// Fills the rectangle (clipped) with the character in the attribute.
void FillRect(const ScreenRect& rect, uint8_t ch, uint8_t attr);
// Scrolls the rectangle (clipped) up by lines, blanking the freed rows in the attribute
// (the BIOS scroll service); lines beyond the height blank it all.
void ScrollRectUp(const ScreenRect& rect, int lines, uint8_t attr);
// One cell; outside the screen nothing happens (Put) or a blank is read (Read).
void PutCell(int row, int col, uint8_t ch, uint8_t attr);
VideoCell ReadCell(int row, int col);
// Save-under: the cells of a rectangle (clipped), row by row, copied out and back.
size_t RectCellCount(const ScreenRect& rect);
void SaveRect(const ScreenRect& rect, VideoCell* out);
void RestoreRect(const ScreenRect& rect, const VideoCell* cells);

// The cursor, clamped to the screen.
void SetCursorPosition(int row, int col);
int CursorRow();
int CursorCol();
void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();

// Counts every change of a cell or the cursor; equal counts mean an unchanged screen.
uint64_t VideoChangeCount();
void TakeSnapshot(ScreenSnapshot& out);

// Called (from the writing thread) after a change, at most once until re-armed, so a
// watcher can sleep until the screen changes without costing the writer anything.
void SetVideoChangeHook(void (*hook)());
void ArmVideoChangeHook();

}  // namespace zun
