#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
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
    setenv("ZUN_DRIVE_C", scratch.c_str(), 1);
    // Node code waits for keys, the line and whole seconds: on a fast clock a wait
    // for nothing (or an idle caller's log-off) takes milliseconds.
    setenv("ZUN_CLOCK_RATE", "600", 0);
    setenv("ZUN_DRIVE_D", scratch.c_str(), 1);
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

void WriteScratchFile(const std::string& name, const std::string& bytes) {
  FILE* file = std::fopen(name.c_str(), "wb");
  FuzzCheck(file != nullptr, "scratch file not made");
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  FuzzCheck(std::fclose(file) == 0 && written, "scratch file not written");
}

std::vector<std::string> InputParts(const uint8_t* data, size_t size, size_t count) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string separator = kPartSeparator;
  std::vector<std::string> parts;
  size_t from = 0;
  while (parts.size() + 1 < count) {
    size_t at = bytes.find(separator, from);
    if (at == std::string::npos) break;
    parts.push_back(bytes.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(bytes.substr(std::min(from, bytes.size())));
  parts.resize(count);
  return parts;
}

void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "zun fuzz: %s\n", what);
  std::abort();
}

}  // namespace zun
