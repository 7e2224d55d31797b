// The host-terminal backend of the console: the screen drawn on stdout (a terminal),
// on its alternate screen while the program runs.
#pragma once
#include "pc/video.h"

namespace zun {

// Takes the terminal's screen; the first frame then draws every cell.
void TerminalRendererStart();
bool TerminalRendererActive();
// Brings the terminal up to date with the snapshot.
void TerminalRender(const ScreenSnapshot& snap);
// The next frame draws every cell again (the terminal was resized and may have lost
// or moved what it showed).
void TerminalRendererRedrawAll();
// Gives the terminal's own screen back and leaves the text of the last screen there, as
// a PC's screen stays when a program ends.
void TerminalRendererStop(const ScreenSnapshot& last);

}  // namespace zun
