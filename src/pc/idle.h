// Waiting without spinning. The program's loops poll keys, the line and the clock "as
// fast as they can run"; a pass that found nothing calls IdleWait, which blocks until a
// device reports something (IdleWake) or the time is up. A wake that comes while nobody
// waits is kept, so the next IdleWait returns at once and no event is slept through.
#pragma once

namespace zun {

// Called by device threads (keyboard reader, UART) when input or a line state arrived.
void IdleWake();
// Blocks for at most max_ms emulated milliseconds, or until IdleWake.
void IdleWait(int max_ms);
// Platform work that must be done before the program waits (a UART's output held back
// to be sent in one piece goes out now); IdleWait and DelayMs run it first.
void SetBeforeWaitHook(void (*hook)());
void BeforeWait();
// Emulated milliseconds until the clock's next whole second: the natural bound for
// loops that redraw the time or count seconds.
int MsToNextSecond();

}  // namespace zun
