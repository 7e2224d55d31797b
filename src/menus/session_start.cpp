// The command loop's session start: the conference list, message base 0 as the current
// base, and the first screen line of the session swallowed.
#include "chat/chat.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "messages/messages.h"
#include "term/term.h"

namespace zun {

void StartMenuSession() {
  SetChatEndedMarker(false);
  LoadConferenceList();
  // Base 0 from M0.USR, the anonymous-base flag cleared.
  StartInBaseZero();
  ++SkipLines;
}

}  // namespace zun
