// The login's calls into parts of the node that are not part of it yet. Each is the one
// place where its part is to be called; until then the login goes on without it.
#include <string>

#include "messages/messages.h"
#include "script/script.h"
#include "term/term.h"
#include "users/login_internal.h"

namespace zun {

// The mail step's new-mail summary for message base 0. The step itself already sets
// CurrentBase and sends the markers.
void RunLoginMailSummary() { MailSummary(0); }

// The sysop's NEWUSER.SCP questionnaire (under the name NEWUSER) and NEWUSER.CMD
// script, each run when its file exists.
void RunNewUserQuestionnaireAndScript() {
  if (FileExists("NEWUSER.SCP")) RunQuestionnaire("NEWUSER");
  if (FileExists("NEWUSER.CMD")) RunCommandFile("NEWUSER.CMD");
}

}  // namespace zun
