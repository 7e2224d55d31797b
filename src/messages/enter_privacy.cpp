// Whether a message is private: asked, or forced in a base the command tail makes
// private-only ("/E" followed by the base number, a plain search of the tail).
#include <string>

#include "messages/enter_internal.h"
#include "messages/message_base.h"
#include "node/node.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// "/E1" is also found in a tail holding "/E12": both bases are private-only then.
bool PrivateOnlyBase() { return HasSwitch("/E" + BaseText(CurrentBaseNumber)); }

}  // namespace

bool AskPrivacy() {
  bool private_only = PrivateOnlyBase();
  if (private_only && CurrentUser.SecLevel < NodeConfig.SysopLevel) {
    CurrentHeader.Status = kStatusPrivate;
    SendLine("");
    SendLine(GetPrompt(kEnterPrivatePrompt) + " Yes");
  } else {
    SendLine("");
    if (private_only) SendLine("Sysop Public Privs Engaged");
    std::string answer = InputLine(GetPrompt(kEnterPrivatePrompt));
    bool yes = !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
    CurrentHeader.Status = yes && CurrentHeader.To != "ALL" ? kStatusPrivate : kStatusPublic;
  }
  if (CurrentHeader.To == "ALL" && CurrentHeader.Status == kStatusPrivate) {
    SendLine("Messages to ALL may not be sent in this private-only base.");
    return false;
  }
  return true;
}

}  // namespace zun
