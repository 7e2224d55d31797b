// The run-time I/O error report: an unexpected file error stops the program at once with
// "Runtime error <n>" on the console and n as the exit code.
#pragma once
#include <string>

namespace zun {

constexpr int kRuntimeErrorFileNotFound = 2;
constexpr int kRuntimeErrorReadFault = 100;
constexpr int kRuntimeErrorWriteFault = 101;

[[noreturn]] void RuntimeError(int number);
// Where the report is written: the emulated console once it is up; stdout before that.
void SetRuntimeErrorWriter(void (*writer)(const std::string& line));

}  // namespace zun
