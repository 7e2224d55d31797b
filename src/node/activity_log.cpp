#include <cstdio>
#include <optional>
#include <string>

#include "node/node_state.h"
#include "pc/dosfs.h"
#include "pc/exit.h"
#include "pc/printer.h"
#include "pc/runtime_error.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr size_t kLogBufferSize = 1024;
// Lines kept while the disk refuses them, before the oldest are given up.
constexpr size_t kLogHeldMax = 16 * 1024;

DosFile log_file;
std::string log_name;
std::string log_buffer;
int lines_given_up = 0;

void FlushAtExit() { FlushLog(); }

void Reopen() {
  log_file = DosOpen(log_name, "ab");
  if (!log_file) log_file = DosOpen(log_name, "wb");
}

// A disk that is full (or went read-only) must not end the call for a log line, nor
// tear the last line of the log: the file is cut back to its last whole line and the
// lines wait for room, the oldest given up (and counted) past kLogHeldMax.
void HoldBack(std::optional<long> size_before) {
  if (size_before) TruncateFile(log_file, *size_before);
  while (log_buffer.size() > kLogHeldMax) {
    size_t end = log_buffer.find("\r\n");
    log_buffer.erase(0, end == std::string::npos ? log_buffer.size() : end + 2);
    ++lines_given_up;
  }
}

void WriteOut() {
  if (log_buffer.empty()) return;
  if (!log_file) Reopen();
  if (!log_file) return HoldBack(std::nullopt);
  std::string text = log_buffer;
  if (lines_given_up > 0)
    text = std::to_string(lines_given_up) + " log lines were lost: the disk was full\r\n" + text;
  std::optional<long> size = FileSize(log_file);
  bool ok = size && std::fwrite(text.data(), 1, text.size(), log_file) == text.size();
  ok = ok && std::fflush(log_file) == 0;
  if (!ok) return HoldBack(size);
  log_buffer.clear();
  lines_given_up = 0;
}

}  // namespace

void OpenActivityLog(const std::string& name) {
  static bool hooked = false;
  log_name = name;
  Reopen();
  // A node that cannot write its log at all does not start.
  if (!log_file) RuntimeError(kRuntimeErrorWriteFault);
  if (!hooked) AtProgramExit(FlushAtExit);
  hooked = true;
}

void LogLine(const std::string& text) {
  std::string line = Cut(text, 80) + "\r\n";
  if (log_buffer.size() + line.size() > kLogBufferSize) WriteOut();
  log_buffer += line;
  if (NodeState.PrinterToggle) PrinterWrite(line);
}

void FlushLog() { WriteOut(); }

void CloseLog() {
  WriteOut();
  log_file.Close();
}

}  // namespace zun
