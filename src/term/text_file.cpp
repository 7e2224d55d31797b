// ShowTextFile: a text file of the text directory shown page by page with a More
// prompt, in the version for the caller's terminal when there is one.
#include <cstdio>
#include <string>

#include "node/current_user.h"
#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/term.h"
#include "term/text_file_internal.h"

namespace zun {

uint8_t SkipLines = 0;

namespace {

constexpr int kPageLines = 23;
constexpr int kMessagePageLines = 17;  // message files leave room for the read prompt

bool Holds(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Names holding a path or ".MES" are used as they stand; others are in TextDirectory.
std::string TextFilePath(const std::string& name) {
  if (Holds(name, "\\") || Holds(name, ".MES")) return name;
  return NodeConfig.TextDirectory + "\\" + name;
}

// The caller's terminal version of the file first, then the file itself. Message
// files get the second try too: without it a caller with a terminal type would never
// see a per-caller message.
bool OpenTextFile(const std::string& requested, DosTextReader& reader, std::string& path) {
  std::string name = requested;
  char type = TerminalType();
  if (type != kNoTerminalType) name = std::string(1, type) + requested;
  path = TextFilePath(name);
  if (OpenText(reader, path)) return true;
  if (name == requested) return false;
  path = TextFilePath(requested);
  return OpenText(reader, path);
}

bool HoldsEscape(DosTextReader& reader) {
  std::string line;
  while (ReadTextLine(reader, line))
    if (Holds(line, "\x1b")) return true;
  return false;
}

void ShowPage(DosTextReader& reader, const std::string& path, int page_lines) {
  std::string line;
  for (int n = 0; n < page_lines && ReadTextLine(reader, line); ++n) {
    if (line == kRemoteLogoffLine) RemoteLogoff(reader, path);
    if (SkipLines == 0) {
      SendText(line);
      SendText("\r\n");
    } else {
      --SkipLines;
    }
  }
}

}  // namespace

void ShowTextFile(const std::string& name) {
  MarkActivity();
  bool non_stop = CurrentUser.Option2.size() >= 2 && CurrentUser.Option2[1] == '*';
  int page_lines = Holds(name, ".MES") ? kMessagePageLines : kPageLines;

  DosTextReader reader;
  std::string path;
  if (!OpenTextFile(name, reader, path)) return;
  bool ansi = HoldsEscape(reader);
  CloseText(reader);
  if (ansi) {
    // An ANSI screen is sent whole; the lines to swallow were meant for this screen,
    // so they are used up rather than taken from the next plain file shown.
    SkipLines = 0;
    TypeTextFile(path);
    return;
  }

  if (!OpenText(reader, path)) return;
  for (;;) {
    MarkActivity();
    ShowPage(reader, path, page_lines);
    if (!LocalSession) {
      WriteLocal("* Emptying Buffer\r");
      CrtClrEol();
    }
    if (TextAtEnd(reader)) break;
    if (non_stop) continue;
    MoreAnswer answer = AskMoreWith(WaitForAnswer);
    if (answer == MoreAnswer::kStop) break;
    if (answer == MoreAnswer::kNonStop) non_stop = true;
  }
  CloseText(reader);
}

}  // namespace zun
