// Code 25: the file named by the menu line shown backwards, last line first, with a
// More prompt every screenful: made for reading the activity log newest first.
#include <cstdio>
#include <string>
#include <vector>

#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "node/node.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr int kLocalPageLines = 22;
constexpr int kRemotePageLines = 23;
constexpr int kMorePrompt = 2;
constexpr int kMoreHelpPrompt = 3;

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

// A key from the console or a byte from the caller, while the carrier check watches
// the line; whatever else waits on either side is thrown away.
int WaitForKey() {
  int key = 0;
  for (;;) {
    CheckCarrier();
    CheckTimeLeft();  // the idle log-off and the caller's minutes run here too
    if (int local = ReadConsoleKey()) {
      key = local < 256 ? local : 0;
      break;
    }
    uint8_t byte = 0;
    if (!LocalSession && ComGetChar(&byte)) {
      key = byte;
      break;
    }
    IdleWait(MsToNextSecond());
  }
  FlushKeys();
  uint8_t byte = 0;
  if (!LocalSession)
    while (ComGetChar(&byte)) {
    }
  return key;
}

enum class More { kGoOn, kStop, kNonStop };

More AskMore() {
  std::string more = GetPrompt(kMorePrompt);
  SendText(more);
  int key = WaitForKey();
  SendText("\r" + Blanks(int(more.size())) + "\r");
  if (key == '?') SendText(GetPrompt(kMoreHelpPrompt) + "\r\n");
  if (key == 'S' || key == 's') return More::kStop;
  if (key == 'N' || key == 'n') return More::kNonStop;
  return More::kGoOn;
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
    More answer = AskMore();
    if (answer == More::kStop) return LoopStep::kNodeStatus;
    if (answer == More::kNonStop) non_stop = true;
  }
  if (!bytes.empty()) collected += bytes[0];
  SendText(ReadingOrder(collected) + "\r\n");
  PauseForKey();
  return LoopStep::kNodeStatus;
}

}  // namespace zun
