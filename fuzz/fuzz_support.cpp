#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pc/dosfs.h"

namespace zun {
namespace {

std::string scratch;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

void EnterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/zunfuzz.XXXXXX";
  std::vector<char> path(templ.begin(), templ.end());
  path.push_back('\0');
  if (!mkdtemp(path.data()) || chdir(path.data()) != 0) {
    std::perror("zun fuzz: scratch directory");
    std::abort();
  }
  scratch = path.data();
  std::atexit(RemoveScratch);
  entered = true;
}

std::vector<std::string> InputTextLines(const std::string& name, const uint8_t* data,
                                        size_t size) {
  EnterScratchDirectory();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FuzzCheck(ReplaceFile(name, bytes), "scratch file not written");
  std::vector<std::string> lines;
  FuzzCheck(ReadTextLines(name, lines), "scratch file not read back");
  return lines;
}

void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "zun fuzz: %s\n", what);
  std::abort();
}

}  // namespace zun
