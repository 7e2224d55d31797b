#include "fuzz_support.h"

#include <fcntl.h>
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

InScratchDirectory::InScratchDirectory() : previous(open(".", O_RDONLY | O_DIRECTORY)) {
  FuzzCheck(previous >= 0, "the current directory cannot be opened");
  if (scratch.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/zunfuzz.XXXXXX";
    std::vector<char> path(templ.begin(), templ.end());
    path.push_back('\0');
    FuzzCheck(mkdtemp(path.data()) != nullptr, "no scratch directory");
    scratch = path.data();
    std::atexit(RemoveScratch);
  }
  FuzzCheck(chdir(scratch.c_str()) == 0, "the scratch directory cannot be entered");
}

InScratchDirectory::~InScratchDirectory() {
  FuzzCheck(fchdir(previous) == 0, "the previous directory cannot be entered again");
  close(previous);
}

std::vector<std::string> InputTextLines(const std::string& name, const uint8_t* data,
                                        size_t size) {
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
