// Editor key S: the message written to the current base, printed with "/P", copied to
// the "CC: " addressees, and reported to the caller and the activity log.
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/node.h"
#include "nodes/nodes.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// What other callers will be shown: the addressee, the subject and the lines.
void CleanCallerFields() {
  CurrentHeader.To = CleanCallerText(CurrentHeader.To);
  CurrentHeader.Subject = CleanCallerText(CurrentHeader.Subject);
  for (int k = 1; k <= Entry.LineCount; ++k) MessageLines[size_t(k)] = CleanCallerText(MessageLines[size_t(k)]);
}

}  // namespace

bool SaveMessage() {
  CleanCallerFields();
  SendText("Saving...");
  WriteNodeStatus("Available");
  CurrentHeader.SenderRecord = UserNumber;
  OpenBase(CurrentBaseNumber);
  bool saved = AppendMessage(Entry.LineCount);
  CloseBase();
  if (!saved) {
    // Never "Saved." for a message that is not there: the text stays in the editor,
    // where the caller may try again or abort.
    SendLine("");
    SendLine("The message base cannot be written; the message was not saved.");
    LogLine("Message could not be saved in base " + CurrentBaseName);
    return false;
  }
  if (PrintingMessages()) {
    SendText(" Printing...");
    PrintMessage();
    SendText(" Saving...");
  }
  int32_t number = SaveCarbonCopies(CurrentHeader.Number);
  SendLine("\rSaved. " + CurrentBaseName + ": #" + std::to_string(number) + Blanks(8));
  LogLine("Message sent in base " + CurrentBaseName + ", #" + std::to_string(number) + ", " +
          std::to_string(Entry.LineCount) + " Lines.");
  if (Entry.Replying) {
    OpenBase(CurrentBaseNumber);
    SendLine("");
    return true;
  }
  // The caller's own message counts as read when it is the only new one.
  if (ReadLastRead(CurrentBaseNumber) + 1 == number) WriteLastRead(CurrentBaseNumber, number);
  return true;
}

}  // namespace zun
