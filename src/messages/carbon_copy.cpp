// Carbon copies: each "CC: " line of a saved message names a further addressee, who
// gets a copy of the whole text, the "CC: " lines included.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

// The addressee named by a "CC: " line (upper case), or empty for any other line.
std::string CarbonAddressee(const std::string& line) {
  if (UpperStr(Cut(line, 4)) != "CC: ") return "";
  // Cleaned after upper-casing: an upper-cased colour code (ESC [ ... M) deletes lines.
  std::string name = CleanCallerText(UpperStr(line.substr(4)));
  size_t first = name.find_first_not_of(' ');
  // Blanks around the name would make it another caller's name.
  return first == std::string::npos ? "" : Cut(TrimRight(name.substr(first)), kHeaderNameWidth);
}

}  // namespace

int32_t SaveCarbonCopies(int32_t last_number) {
  const std::string to = CurrentHeader.To;
  for (int k = 1; k <= Entry.LineCount; ++k) {
    std::string copy_to = CarbonAddressee(MessageLines[size_t(k)]);
    if (copy_to.empty() || copy_to == to) continue;
    CurrentHeader.To = copy_to;
    SendText("\rSaving Carbon...");
    OpenBase(CurrentBaseNumber);
    bool saved = AppendMessage(Entry.LineCount);
    CloseBase();
    if (!saved) {
      LogLine("Carbon copy to " + copy_to + " not saved in base " + CurrentBaseName);
      continue;
    }
    last_number = CurrentHeader.Number;
    if (PrintingMessages()) {
      SendText("\rPrinting..." + Blanks(6));
      PrintMessage();
      SendText("\rSaving..." + Blanks(6));
    }
  }
  CurrentHeader.To = to;
  return last_number;
}

}  // namespace zun
