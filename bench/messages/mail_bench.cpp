// The new-mail summary and the read prompt's Y scan over a base of 30,000 messages, in
// process, with the caller on the in-process test line: every byte the node sends
// goes through the serial driver's send queue and the emulated UART to a peer that
// keeps it (the scan's caller looks at it every millisecond to answer the prompts).
// The caller's LastRead is 0, so both walk the whole base. A few messages are to or
// from the caller; every 101st is killed, every 67th is private between two other
// callers. A scan sends a turning mark for every message it passes; the same marks
// sent alone show how much of the scan is output. Wall time per call.
//   bench_messages [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench_boards.h"
#include "bench_session.h"
#include "scan_caller.h"
#include "big_base.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

namespace {

constexpr int32_t kBase = 0;

BenchSession* board = nullptr;
ExpectedMail expected;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string SummaryText() {
  std::string text;
  if (!expected.to_list.empty()) text += "P95? " + expected.to_list + "\r\n";
  if (!expected.from_list.empty()) text += "P96? " + expected.from_list + "\r\n";
  text += "P97? " + std::to_string(expected.count) + "\r\n";
  return text;
}

void BM_MailSummary(benchmark::State& state) {
  board->TakeSent();
  bool checked = false;
  for (auto _ : state) {
    MailSummary(kBase);
    state.PauseTiming();
    std::string sent = board->TakeSent();
    if (!checked) {
      // The walk's line: the base name and a progress mark every tenth of the way,
      // then the lists.
      std::string want = "P93? Main Board\r\n" + SummaryText();
      long interval = std::max(1L, (expected.walked - 1) / 10);
      size_t want_marks = size_t(expected.walked / interval);
      size_t marks = Count(sent, "P94?");
      std::string without_marks = sent;
      for (size_t at; (at = without_marks.find("P94?")) != std::string::npos;) without_marks.erase(at, 4);
      if (without_marks != want || marks != want_marks) {
        std::fprintf(stderr, "summary sent [%s]\nexpected [%s] with %zu marks\n", sent.c_str(), want.c_str(),
                     want_marks);
        state.SkipWithError("wrong summary");
        break;
      }
      checked = true;
    }
    state.ResumeTiming();
  }
  state.counters["messages"] = double(expected.walked);
}

void BM_ScanForOwnMail(benchmark::State& state) {
  board->TakeSent();
  bool checked = false;
  for (auto _ : state) {
    state.PauseTiming();
    WriteLastRead(kBase, 0);
    CurrentBaseNumber = kBase;
    CurrentBaseName = ReadBaseDescriptor(kBase);
    auto caller = std::make_unique<ScanCaller>(board->peer());
    state.ResumeTiming();
    ReadMessages();
    state.PauseTiming();
    std::string sent = caller->Finish();
    if (!checked) {
      // Each message to or from the caller shown (its header's first line is prompt
      // 125), each other message passed with a turning mark, LastRead at the end.
      size_t shown = Count(sent, "P125? ");
      size_t marks = Count(sent, "\b\b\b\\/\\") + Count(sent, "\b\b\b/\\/");
      long passed = expected.walked - expected.own;
      bool quit = sent.find("Quit: ") != std::string::npos;
      if (long(shown) != expected.own || long(marks) != passed || !quit ||
          ReadLastRead(kBase) != expected.walked) {
        std::fprintf(stderr, "scan: %zu shown (want %ld), %zu marks (want %ld), quit %d, LastRead %d\n",
                     shown, expected.own, marks, passed, int(quit), ReadLastRead(kBase));
        state.SkipWithError("wrong scan");
        break;
      }
      checked = true;
    }
    caller.reset();
    state.ResumeTiming();
  }
  state.counters["messages"] = double(expected.walked);
  state.counters["shown"] = double(expected.own);
}

// For comparison: the scan's output alone, one turning mark per message passed over,
// sent the same way (SendText, the send queue, the UART) with nothing read.
void BM_ScanMarksAlone(benchmark::State& state) {
  board->TakeSent();
  long passed = expected.walked - expected.own;
  for (auto _ : state) {
    for (long k = 0; k < passed; ++k) SendText(k % 2 ? "\b\b\b\\/\\" : "\b\b\b/\\/");
    ComDrainOutput();
    state.PauseTiming();
    board->peer().TakeTransmitted();
    state.ResumeTiming();
  }
  state.counters["marks"] = double(passed);
}

BENCHMARK(BM_MailSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
// A scan takes most of a second: a few of them, not one.
BENCHMARK(BM_ScanForOwnMail)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ScanMarksAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

bool SetUpMessageBase(BenchSession& session) {
  BigBase spec;
  spec.to_caller = {4000, 11000, 17501, 24002, 29990};
  spec.from_caller = {8003, 21004};
  expected = WriteBigBase([&](const std::string& name, const std::string& bytes) { session.Write(name, bytes); },
                          kBase, spec, CurrentUser.SecLevel);
  CurrentBaseNumber = kBase;
  CurrentBaseName = ReadBaseDescriptor(kBase);
  LoadConferenceList();  // none: the scan's end offers Quit
  return HighestMessage() >= 0 && expected.walked == spec.count;
}

}  // namespace zun

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto session = std::make_unique<zun::BenchSession>();
  if (!session->ok()) {
    std::fprintf(stderr, "bench_messages: the in-process line has no carrier\n");
    return 1;
  }
  zun::board = session.get();
  if (!zun::SetUpMessageBase(*session) || !zun::SetUpUserIndex(*session)) {
    std::fprintf(stderr, "bench_messages: setting up the board failed\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
