// The full-screen editor on the line: bytes sent for a keystroke and for a word wrapped
// to the next line (against the line editor's echo of one byte a key), and the time from
// a typed key to its echo at the editor against the menu prompt's (InputLine), in process
// on the test line. The node runs in a thread of its own; the caller sends a key and
// waits for that character to come back.
//   bench_editor [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench_session.h"
#include "messages/editor_screen.h"
#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// Words typed on, line after line: bytes a key and bytes a wrap while typing, and the
// status line's update at a pause.
void BM_EditorBytes(benchmark::State& state) {
  size_t key_bytes = 0, keys = 0, wrap_bytes = 0, wraps = 0;
  for (auto _ : state) {
    EditorText text;
    EditorHeading heading{"All", "Subject", "", ""};
    ScreenPainter painter(24, 80);
    int top = 0;
    painter.Paint(BuildEditorFrame(text, heading, 24, 80, top));
    for (int word = 0; word < 60; ++word) {
      for (char c : std::string("word") + char('a' + word % 26) + " ") {
        size_t lines = text.Lines.size();
        TypeCharacter(text, c);
        // Typing on: the status line waits for a pause (as the editor does).
        size_t sent = painter.Paint(BuildEditorFrame(text, heading, 24, 80, top), 23).size();
        if (text.Lines.size() > lines) {
          wrap_bytes += sent;
          ++wraps;
        } else {
          key_bytes += sent;
          ++keys;
        }
      }
    }
  }
  // What the pause then costs: the status line brought up to date once.
  EditorText text;
  EditorHeading heading{"All", "Subject", "", ""};
  ScreenPainter painter(24, 80);
  int top = 0;
  painter.Paint(BuildEditorFrame(text, heading, 24, 80, top));
  TypeCharacter(text, 'x');
  painter.Paint(BuildEditorFrame(text, heading, 24, 80, top), 23);
  state.counters["bytes_per_pause"] = double(painter.Paint(BuildEditorFrame(text, heading, 24, 80, top)).size());
  double per_key = double(key_bytes) / double(keys), per_wrap = double(wrap_bytes) / double(wraps);
  state.counters["bytes_per_key"] = per_key;
  state.counters["bytes_per_wrap"] = per_wrap;
  // The line editor echoes one byte for a key: the reference.
  state.counters["key_vs_line_editor"] = per_key / 1.0;
  state.counters["key_ms_at_2400"] = per_key * 10.0 / 2400.0 * 1000.0;
  state.counters["wrap_ms_at_2400"] = per_wrap * 10.0 / 2400.0 * 1000.0;
}
BENCHMARK(BM_EditorBytes)->Unit(benchmark::kMillisecond);

// The time from a key sent to its character seen back, while the node runs `reader`.
template <typename Reader>
void EchoLatency(benchmark::State& state, Reader reader, const std::string& start, const std::string& stop) {
  BenchSession board;
  if (!board.ok()) {
    state.SkipWithError("no test line");
    return;
  }
  board.Write("BOARD.INI", "[editor]\nfull_screen = yes\n");
  ComPeerBackend& peer = board.peer();
  std::atomic<bool> done{false};
  std::thread node([&] {
    reader(done);
    done = true;
  });
  peer.Send(start);
  // Let the first screen be drawn and taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  peer.TakeTransmitted();
  char key = 'a';
  for (auto _ : state) {
    auto sent = std::chrono::steady_clock::now();
    peer.Send(std::string(1, key));
    std::string seen;
    while (seen.find(key) == std::string::npos && peer.WaitTransmitted(1, 1000)) seen += peer.TakeTransmitted();
    auto echoed = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(echoed - sent).count());
    // The rest of the screen's update (the status line) is not part of the echo.
    while (peer.WaitTransmitted(1, 2)) peer.TakeTransmitted();
    key = key == 'z' ? 'a' : char(key + 1);
    if (key == 'a') peer.Send("\r");  // a new line now and then, so no line fills up
  }
  peer.Send(stop);
  for (int k = 0; k < 500 && !done; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  node.join();
}

void BM_EchoAtMenuPrompt(benchmark::State& state) {
  EchoLatency(
      state,
      [](std::atomic<bool>&) {
        for (;;)
          if (InputLine("") == "STOP") return;
      },
      "", "\rSTOP\r");
}
BENCHMARK(BM_EchoAtMenuPrompt)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_EchoAtEditor(benchmark::State& state) {
  SetTerminalType('C');
  EchoLatency(
      state,
      [](std::atomic<bool>&) {
        ResetEntry(false);
        ClearMessageLines();
        CurrentHeader = MessageHeader{};
        CurrentHeader.To = "ALL";
        CurrentHeader.Subject = "Echo";
        RunScreenEditor({});
      },
      "\x1b[24;80R", "\r/A\rY");
}
BENCHMARK(BM_EchoAtEditor)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
}  // namespace zun

BENCHMARK_MAIN();
