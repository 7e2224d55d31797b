/*
 * Gathers log lines in memory and appends them to the log file when the next line would not fit,
 * on a flush, on close or at program exit.
 */
#include <cstdio>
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

DosFile log_file;
std::string log_name;
std::string log_buffer;

void FlushAtExit() { FlushLog(); }

void Reopen() {
  log_file = DosOpen(log_name, "ab");
  if (!log_file) log_file = DosOpen(log_name, "wb");
  if (!log_file) RuntimeError(kRuntimeErrorWriteFault);
}

void WriteOut() {
  if (log_buffer.empty()) return;
  if (!log_file) Reopen();
  bool ok = std::fwrite(log_buffer.data(), 1, log_buffer.size(), log_file) == log_buffer.size();
  ok = std::fflush(log_file) == 0 && ok;
  // Emptied even after a failed write and before the error is raised, so a later flush does not
  // write the same bytes again.
  log_buffer.clear();
  if (!ok) RuntimeError(kRuntimeErrorWriteFault);
}

}  // namespace

void OpenActivityLog(const std::string& name) {
  static bool hooked = false;
  log_name = name;
  Reopen();
  // Hooked once, however often a log is opened.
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
