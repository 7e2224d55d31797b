// "/P": every message saved is printed on LPT1 as it is written.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "pc/printer.h"

namespace zun {
namespace {

void PrintLine(const std::string& text) { PrinterWrite(text + "\r\n"); }

}  // namespace

bool PrintingMessages() { return HasSwitch("/P"); }

void PrintMessage() {
  const std::string rule(79, '-');
  PrintLine(rule);
  PrintLine("TO: " + ProperName(CurrentHeader.To) + " FROM: " + ProperName(CurrentHeader.From) +
            " RE: " + CurrentHeader.Subject);
  PrintLine(rule);
  for (int k = 1; k <= Entry.LineCount; ++k) PrintLine(MessageLines[size_t(k)]);
  PrintLine(rule);
}

}  // namespace zun
