/*
 * Sends each snapshot to the tty as the difference from view, the record of what was drawn so far.
 * Start must come first, since the other calls do nothing while active is false.
 */
#include "pc/render_terminal.h"

#include "pc/console_tty.h"
#include "pc/render_frame.h"
#include "pc/render_text.h"

namespace zun {
namespace {
bool active = false;
TerminalView view;
}  // namespace

void TerminalRendererStart() {
  if (active) return;
  TtyTakeScreen();
  view = TerminalView{};
  active = true;
}

bool TerminalRendererActive() { return active; }

void TerminalRender(const ScreenSnapshot& snap) {
  if (!active) return;
  std::string frame = BuildTerminalFrame(view, snap);
  if (!frame.empty()) TtyWrite(frame);
}

void TerminalRendererRedrawAll() {
  if (!active) return;
  TtyWrite("\x1b[0m\x1b[2J");
  // A fresh view must accompany the clear, or unchanged cells would be skipped and stay blank.
  view = TerminalView{};
}

void TerminalRendererStop(const ScreenSnapshot& last) {
  if (!active) return;
  active = false;
  // The alternate screen is left first, so the text lands on the normal one.
  TtyReleaseScreen();
  TtyWrite(FormatScreenTextTrimmed(last));
}

}  // namespace zun
