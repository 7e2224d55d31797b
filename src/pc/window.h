// The text-window kit: framed windows with save-under, stacked on the base window
// (window 0, the whole screen). Opening a window saves what lies beneath it, draws its
// frame, clears its inside in its colours and makes the inside the current CRT window;
// closing the topmost window puts back the screen under it, the previous CRT window,
// colours and cursor position.
#pragma once
#include <string>

namespace zun {

enum class FrameStyle { kNone, kSingle, kDouble };

constexpr int kMaxWindows = 30;

// The base window: the whole screen cleared to light grey on black, no windows open.
void WindowKitReset();

// Opens a window at row, column with the outer size height x width (frame included),
// in foreground on background. Returns false without changing anything when the window
// does not fit the screen or leaves no inside; writes "Too many windows!" when
// kMaxWindows are already open and "No memory available!" when the screen under it
// cannot be saved, and returns false.
bool OpenWindow(int row, int col, int height, int width, int foreground, int background,
                FrameStyle frame);
// Closes the topmost window; false when only the base window is left.
bool CloseWindow();
// Closes every window, back to the base window.
void CloseAllWindows();
// Windows open above the base window.
int OpenWindowCount();

}  // namespace zun
