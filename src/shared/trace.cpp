#include "shared/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace zun {
namespace {

struct TraceSink {
  std::mutex mutex;
  FILE* file = nullptr;  // opened at the first line
};

TraceSink& Sink() {
  static TraceSink* sink = new TraceSink;  // never destroyed: threads may trace at exit
  return *sink;
}

unsigned FromEnvironment() {
  const char* value = std::getenv("ZUN_TRACE");
  return value ? ParseTraceCategories(value) : 0;
}

const char* NameOf(TraceCategory category) {
  switch (category) {
    case kTraceUart: return "uart";
    case kTraceLine: return "line";
    case kTraceModem: return "modem";
    case kTraceHunt: return "hunt";
  }
  return "?";
}

std::string Timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  const std::tm* parts = std::localtime(&seconds);  // under the sink's lock
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", parts ? parts->tm_hour : 0,
                parts ? parts->tm_min : 0, parts ? parts->tm_sec : 0, ms);
  return text;
}

}  // namespace

std::atomic<unsigned> TraceCategories{FromEnvironment()};

unsigned ParseTraceCategories(const std::string& value) {
  unsigned categories = 0;
  size_t at = 0;
  while (at <= value.size()) {
    size_t comma = value.find(',', at);
    if (comma == std::string::npos) comma = value.size();
    std::string name = value.substr(at, comma - at);
    if (name == "uart") categories |= kTraceUart;
    if (name == "line") categories |= kTraceLine;
    if (name == "modem") categories |= kTraceModem;
    if (name == "hunt") categories |= kTraceHunt;
    if (name == "all") categories |= kTraceUart | kTraceLine | kTraceModem | kTraceHunt;
    at = comma + 1;
  }
  return categories;
}

void Trace(TraceCategory category, const std::string& text) {
  TraceSink& sink = Sink();
  std::lock_guard<std::mutex> hold(sink.mutex);
  if (!sink.file) {
    const char* path = std::getenv("ZUN_TRACE_FILE");
    sink.file = std::fopen(path && *path ? path : "zun-trace.log", "a");
    if (!sink.file) {
      // A trace that cannot be written must not stop the program it watches.
      TraceCategories = 0;
      return;
    }
  }
  std::string line = Timestamp() + " " + NameOf(category) + " " + text + "\n";
  // One write per line, so programs sharing the file never split each other's lines.
  std::fwrite(line.data(), 1, line.size(), sink.file);
  std::fflush(sink.file);
}

std::string TraceHex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string TraceBytes(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '<') {
      out += char(c);
    } else {
      out += '<';
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '>';
    }
  }
  return out;
}

}  // namespace zun
