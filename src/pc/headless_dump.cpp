/*
 * Keeps a text file and an attribute file in step with the screen. A start call resets the shared
 * state and sets the paths; WriteScreenDump then formats a snapshot and hands the bytes to
 * Replace, which swaps in the new file. The state has no lock, so calls must not overlap.
 */
#include "pc/headless_dump.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/dos_file.h"
#include "pc/render_text.h"

namespace zun {
namespace {

struct DumpTarget {
  std::string path;
  bool failed = false;  // reported once, not on every change
};

struct ScreenDump {
  DumpTarget text, attr;
  bool written = false;
  uint64_t written_count = 0;
};

ScreenDump dump;

void Replace(DumpTarget& target, const std::string& bytes) {
  if (target.path.empty()) return;
  // The process number keeps two programs dumping to the same path off each other's temporary
  // file.
  std::string temp = target.path + "." + std::to_string(getpid()) + ".tmp";
  bool ok = false;
  if (DosFile f(std::fopen(temp.c_str(), "wb")); f) {
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = f.Close() && ok;
    ok = ok && std::rename(temp.c_str(), target.path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
  }
  if (!ok && !target.failed)
    std::fprintf(stderr, "zun: cannot write the screen dump %s: %s\n", target.path.c_str(),
                 std::strerror(errno));
  // A success clears the mark, so a later failure is reported again.
  target.failed = !ok;
}

}  // namespace

void StartScreenDump(const std::string& text_path, const std::string& attr_path) {
  dump = ScreenDump{};
  dump.text.path = text_path;
  dump.attr.path = attr_path;
}

void StartScreenDumpFromEnvironment() {
  const char* text = std::getenv("ZUN_SCREEN");
  const char* attr = std::getenv("ZUN_SCREEN_ATTR");
  StartScreenDump(text ? text : "", attr ? attr : "");
}

bool ScreenDumpActive() { return !dump.text.path.empty() || !dump.attr.path.empty(); }

void WriteScreenDump(const ScreenSnapshot& snap) {
  if (!ScreenDumpActive()) return;
  // written is needed because a first snapshot with count 0 would otherwise match the initial
  // written_count.
  if (dump.written && dump.written_count == snap.change_count) return;
  Replace(dump.text, FormatScreenText(snap));
  Replace(dump.attr, FormatScreenAttributes(snap));
  dump.written = true;
  dump.written_count = snap.change_count;
}

}  // namespace zun
