// Code 25: the file named by the menu line shown backwards, last line first, with a
// More prompt every screenful: made for reading the activity log newest first.
#include <cstdio>
#include <string>
#include <vector>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kLocalPageLines = 22;
constexpr int kRemotePageLines = 23;

bool ReadWholeFile(const std::string& name, std::string& bytes) {
  DosFile file = DosOpen(name, "rb");
  if (!file) return false;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  return true;
}

// The bytes collected walking backwards, in reading order, without line feeds.
std::string ReadingOrder(const std::string& collected) {
  std::string line;
  for (auto at = collected.rbegin(); at != collected.rend(); ++at)
    if (*at != '\n') line += *at;
  return line;
}

}  // namespace

LoopStep BackViewFile() {
  LogLine(CommandArgument + " Backviewed.");
  // The log on disk is to be complete, the line just written included.
  if (UpperStr(CommandArgument).find("AUDIT") != std::string::npos) FlushLog();

  std::string bytes;
  // A missing file shows nothing, as a missing text file does.
  if (!ReadWholeFile(CommandArgument, bytes)) return LoopStep::kNodeStatus;

  int page_lines = LocalSession ? kLocalPageLines : kRemotePageLines;
  bool non_stop = false;
  int sent = 0;
  std::string collected;
  // The walk starts before a final line feed, so that it does not make an empty first
  // line; a last line without a line end is shown whole.
  size_t first = bytes.size() >= 2 && bytes.back() == '\n' ? bytes.size() - 2 : bytes.size() - 1;
  for (size_t at = first; bytes.size() >= 2 && at >= 1; --at) {
    collected += bytes[at];
    if (bytes[at] != '\n') continue;
    SendText(ReadingOrder(collected) + "\r\n");
    collected.clear();
    if (++sent % page_lines != 0 || non_stop) continue;
    MoreAnswer answer = AskMore();
    if (answer == MoreAnswer::kStop) return LoopStep::kNodeStatus;
    if (answer == MoreAnswer::kNonStop) non_stop = true;
  }
  if (!bytes.empty()) collected += bytes[0];
  SendText(ReadingOrder(collected) + "\r\n");
  PauseForKey();
  return LoopStep::kNodeStatus;
}

}  // namespace zun
