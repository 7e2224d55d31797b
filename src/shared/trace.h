// What the UART, the line, the modem bank and its hunt group did, for a sysop or a
// developer who needs to see it. ZUN_TRACE names the categories (comma-separated:
// uart, line, modem, hunt, or all); the lines are appended to the file ZUN_TRACE_FILE
// (several programs can share one), zun-trace.log in the current directory when it is
// not set: stderr is the node's screen. Off by default, and then a trace point costs
// one load and a test: build the text only after Tracing() said yes.
#pragma once
#include <atomic>
#include <string>

namespace zun {

enum TraceCategory : unsigned {
  kTraceUart = 1u << 0,
  kTraceLine = 1u << 1,
  kTraceModem = 1u << 2,
  kTraceHunt = 1u << 3,
};

// The categories on, read from ZUN_TRACE at start-up.
extern std::atomic<unsigned> TraceCategories;

inline bool Tracing(TraceCategory category) {
  return (TraceCategories.load(std::memory_order_relaxed) & category) != 0;
}

// One line: "HH:MM:SS.mmm <category> <text>". Safe from any thread.
void Trace(TraceCategory category, const std::string& text);

// The categories a ZUN_TRACE value names; unknown names are ignored.
unsigned ParseTraceCategories(const std::string& value);

// A byte of bits as two hex digits.
std::string TraceHex(unsigned value);
// Bytes as text for a trace line: printable ASCII as it is, the rest as <hex>.
std::string TraceBytes(const std::string& bytes);

}  // namespace zun
