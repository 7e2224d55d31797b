// Pieces of the login that its files share; not part of the subsystem's contract.
#pragma once
#include <string>

namespace zun {

// The separator line that opens a caller's entries in the activity log.
extern const char* const kLogSeparator;

// Throws away every byte waiting from the caller.
void DiscardReceived();
// Waits for the send queue to empty unless the caller sits at the console.
void DrainUnlessLocal();
// Text for the local screen only, as a line.
void WriteLocalLine(const std::string& text);

// The checks made on what a caller types before the name is known: a connection below
// MinLogonSpeed ends the node with exit code 1, an INBAT code hands the line over
// (exit code 0, caller kept on line). Both return only when nothing applied.
void CheckLogonSpeed();
void CheckInbatCode(const std::string& typed);

// Calls to parts of the node that are built elsewhere and joined here when they exist:
// the new-mail summary of the mail step, and the sysop's new-user questionnaire and
// script.
void RunLoginMailSummary();
void RunNewUserQuestionnaireAndScript();

}  // namespace zun
