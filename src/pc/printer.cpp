#include "pc/printer.h"

#include <cstdio>
#include <cstdlib>

#include "pc/dosfs.h"
#include "pc/exit.h"

namespace zun {
namespace {
FILE* printer = nullptr;
bool printer_is_pipe = false;
bool printer_opened = false;

void ClosePrinter() {
  if (!printer) return;
  if (printer_is_pipe) pclose(printer); else std::fclose(printer);
  printer = nullptr;
}

void Attach() {
  const char* target = std::getenv("ZUN_LPT1");
  if (target && target[0] == '|') {
    printer = popen(target + 1, "w");
    printer_is_pipe = true;
  } else {
    printer = std::fopen(target && *target ? target : HostPath("LPT1.PRN").c_str(), "ab");
  }
  if (printer) AtProgramExit(ClosePrinter);
}
}  // namespace

void PrinterOpen() { printer_opened = true; }

void PrinterWrite(const std::string& bytes) {
  if (!printer_opened) PrinterOpen();
  if (!printer) Attach();
  // A printer that cannot be reached swallows what is printed, like an unplugged one.
  if (!printer) return;
  std::fwrite(bytes.data(), 1, bytes.size(), printer);
  std::fflush(printer);
}

}  // namespace zun
