/*
 * Formats the error number, passes the line to the current writer and then exits with that number,
 * so the writer must return for the exit to happen.
 */
#include "pc/runtime_error.h"

#include <cstdio>

#include "pc/exit.h"

namespace zun {
namespace {
void WriteToStdout(const std::string& line) { std::printf("%s\n", line.c_str()); }
void (*report_writer)(const std::string&) = WriteToStdout;
}  // namespace

void SetRuntimeErrorWriter(void (*writer)(const std::string& line)) {
  // Null restores stdout, so report_writer is always callable.
  report_writer = writer ? writer : WriteToStdout;
}

void RuntimeError(int number) {
  std::string report = "Runtime error ";
  report += std::to_string(number);
  report_writer(report);
  ExitProgram(number);
}

}  // namespace zun
