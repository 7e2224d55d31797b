#include "pc/console.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pc/ansi_console.h"
#include "pc/console_tty.h"
#include "pc/crt.h"
#include "pc/exit.h"
#include "pc/headless_dump.h"
#include "pc/keyboard.h"
#include "pc/render_terminal.h"
#include "pc/video.h"
#include "pc/window.h"

namespace zun {
namespace {

// Changes that come close together are drawn as one frame after this many real ms.
constexpr int kFlushDelayMs = 20;
// With no terminal to draw on, the screen dump alone is written at most this often: a
// caller's typing (an echo on the local screen per key) does not rewrite it per key.
constexpr int kDumpOnlyFrameMs = 100;
// How soon a resized terminal is drawn again when the screen itself does not change.
constexpr int kResizeCheckMs = 250;

struct Console {
  bool started = false;
  bool on_terminal = false;
  std::mutex render_mutex;  // one frame at a time; guards the flags below
  bool suspended = false;   // the terminal belongs to a child program
  bool closed = false;      // the program is ending: nothing is drawn any more
  std::mutex wake_mutex;
  std::condition_variable wake_cv;
  bool wake = false;
};

// Never destroyed: the flusher thread may still wait on it while static objects go.
Console& console = *new Console;

void RenderLocked() {
  if (console.closed) return;
  ScreenSnapshot snap;
  TakeSnapshot(snap);
  if (!console.suspended) TerminalRender(snap);
  WriteScreenDump(snap);
}

void OnVideoChange() {
  {
    std::lock_guard<std::mutex> lock(console.wake_mutex);
    console.wake = true;
  }
  console.wake_cv.notify_one();
}

void Flusher() {
  auto last_frame = std::chrono::steady_clock::now() - std::chrono::hours(1);
  for (;;) {
    bool resized = false;
    {
      std::unique_lock<std::mutex> lock(console.wake_mutex);
      while (!console.wake && !resized) {
        if (!console.on_terminal) {
          console.wake_cv.wait(lock);
          continue;
        }
        console.wake_cv.wait_for(lock, std::chrono::milliseconds(kResizeCheckMs));
        resized = TtyTakeResized();
      }
      console.wake = false;
    }
    auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFlushDelayMs);
    if (!console.on_terminal) at = std::max(at, last_frame + std::chrono::milliseconds(kDumpOnlyFrameMs));
    std::this_thread::sleep_until(at);
    last_frame = std::chrono::steady_clock::now();
    ArmVideoChangeHook();  // before the snapshot, so no later change goes unseen
    std::lock_guard<std::mutex> lock(console.render_mutex);
    if (console.closed) return;
    if ((resized || TtyTakeResized()) && !console.suspended) TerminalRendererRedrawAll();
    RenderLocked();
  }
}

void OnExit() {
  std::lock_guard<std::mutex> lock(console.render_mutex);
  if (console.closed) return;
  ScreenSnapshot snap;
  TakeSnapshot(snap);
  WriteScreenDump(snap);
  if (!console.suspended) TerminalRendererStop(snap);
  console.closed = true;
  TtyRestoreInput();
}

// A program that returns from main instead of ending through ExitProgram.
void OnNormalExit() {
  OnExit();
  KeyboardStop();
}

}  // namespace

void ConsoleStartup() {
  if (console.started) return;
  console.started = true;
  VideoReset(kLightGreyOnBlack);
  SetCursorShape(CursorShape::kUnderline);
  CrtReset();
  WindowKitReset();
  DosConsoleReset();

  StartScreenDumpFromEnvironment();
  console.on_terminal = isatty(STDOUT_FILENO);
  if (console.on_terminal) {
    TerminalRendererStart();
    TtyWatchResize();
  }
  KeyboardStart();
  if (console.on_terminal || isatty(STDIN_FILENO)) TtyInstallSignalHandlers();
  AtProgramExit(OnExit);
  std::atexit(OnNormalExit);
  if (console.on_terminal || ScreenDumpActive()) {
    SetVideoChangeHook(OnVideoChange);
    std::thread(Flusher).detach();
  }
  ConsoleFlush();
}

bool ConsoleOnTerminal() { return console.on_terminal; }

void ConsoleFlush() {
  std::lock_guard<std::mutex> lock(console.render_mutex);
  RenderLocked();
}

void ConsoleSuspend() {
  {
    std::lock_guard<std::mutex> lock(console.render_mutex);
    if (console.suspended || console.closed) return;
    RenderLocked();
    if (console.on_terminal) {
      ScreenSnapshot snap;
      TakeSnapshot(snap);
      TerminalRendererStop(snap);
    }
    console.suspended = true;
  }
  KeyboardSuspend();
}

void ConsoleResume() {
  KeyboardResume();
  std::lock_guard<std::mutex> lock(console.render_mutex);
  if (!console.suspended || console.closed) return;
  console.suspended = false;
  if (console.on_terminal) TerminalRendererStart();
  RenderLocked();
}

}  // namespace zun

