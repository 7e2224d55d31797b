// The addressee of a new message: ALL, SYSOP, or a caller found in Users.Idx.
#include <cstdio>
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kIndexNameColumn = 10;  // the name starts in column 11

bool StartsWith(const std::string& answer, char letter) {
  return !answer.empty() && (answer[0] == letter || answer[0] == letter - 'A' + 'a');
}

enum class Search { kTaken, kNotFound };

// Walks Users.Idx: an exact name is taken at once, a line holding the typed text is
// offered to the caller. On kTaken, `to` holds the name taken.
Search SearchUserIndex(std::string& to) {
  DosTextReader index;
  // Every registered caller has a line there; without the file the board is broken.
  if (!OpenText(index, "Users.Idx")) RuntimeError(kRuntimeErrorFileNotFound);
  Search result = Search::kNotFound;
  std::string line;
  while (result == Search::kNotFound && ReadTextLine(index, line)) {
    std::string name =
        line.size() > kIndexNameColumn ? TrimRight(line.substr(kIndexNameColumn)) : "";
    if (name.empty()) continue;
    if (name == to) {
      result = Search::kTaken;
    } else if (line.find(to) != std::string::npos) {
      std::string answer = InputLine("Found " + ProperName(name) + ". Ok (Y/N)?");
      if (StartsWith(answer, 'Y')) result = Search::kTaken;
    }
    if (result == Search::kTaken) to = Cut(name, kHeaderNameWidth);
  }
  CloseText(index);
  return result;
}

}  // namespace

void AskAddressee() {
  for (;;) {
    std::string to = Cut(UpperStr(TrimBlanks(InputLine(GetPrompt(kEnterToPrompt)))), kHeaderNameWidth);
    if (to.empty()) to = "ALL";
    if (to != "ALL" && to != "SYSOP" && SearchUserIndex(to) == Search::kNotFound) {
      std::string answer = InputLine(GetPrompt(kUnknownAddresseePrompt) + " " + to + " " +
                                     GetPrompt(kUnknownAddresseeTailPrompt));
      if (StartsWith(answer, 'N')) continue;
    }
    if (to == "SYSOP" && NodeConfig.SysopAlias)
      to = Cut(UpperStr(NodeConfig.SysopName), kHeaderNameWidth);
    CurrentHeader.To = to;
    return;
  }
}

}  // namespace zun
