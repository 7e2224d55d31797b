// PROTO.LST: the protocols the sysop offers, with the menu text around them, and the
// caller's choice of one.
#include <string>
#include <vector>

#include "files/files_internal.h"
#include "node/node.h"
#include "pc/crt.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kMaxLine = 80;
constexpr size_t kNameColumn = 4, kNameWidth = 25;
constexpr size_t kPrefixColumn = 30, kPrefixWidth = 7;

}  // namespace

ProtocolList ParseProtocolList(const std::vector<std::string>& lines) {
  ProtocolList list;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '@') {
      if (list.Entries.size() < size_t(kMaxProtocols)) list.Entries.push_back({Cut(line, kMaxLine)});
    } else {
      list.MenuText.push_back(line);
    }
  }
  return list;
}

ProtocolChoice FindProtocol(const ProtocolList& list, char letter) {
  ProtocolChoice choice;
  for (const ProtocolEntry& entry : list.Entries) {
    if (entry.Line.size() < 2 || entry.Line[1] != letter) continue;
    choice.Name = Columns(entry.Line, kNameColumn, kNameWidth);
    choice.Prefix = Columns(entry.Line, kPrefixColumn, kPrefixWidth);
  }
  return choice;
}

ProtocolChoice ChooseProtocol(std::string& command_line) {
  std::vector<std::string> lines;
  std::string path = TextPath("PROTO.LST");
  if (!ReadTextLines(path, lines)) {
    // Both transfer commands need the list; without it the sysop learns why on the
    // screen and in the log, and the caller that no transfer can be made.
    CrtWriteLine("% Error : " + path + " file missing.");
    LogLine("% Error : " + path + " file missing.");
    SendLine("No transfer protocols are available.");
    command_line.clear();
    return {};
  }
  ProtocolList list = ParseProtocolList(lines);
  for (const std::string& line : list.MenuText) SendLine(line);
  std::string answer = UpperStr(InputLine(GetPrompt(kChooseProtocolPrompt)));
  command_line.clear();
  if (answer.empty()) return {};
  return FindProtocol(list, answer[0]);
}

}  // namespace zun
