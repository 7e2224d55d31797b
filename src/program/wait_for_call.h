// Waiting for a call at the console, answering it, and the console's choices.
#pragma once
#include <string>

#include "program/resume.h"
#include "program/waiting_screen.h"

namespace zun {

// Returns when a session is to start: a remote caller connected, a local login, or a
// resumed caller. Every other choice ends the program.
void WaitForCall();

// Console choices.
void CheckConsolePassword(const std::string& field, const WaitingColours& colours);
void LocalSysopLogin();
void LocalUserLogin();
[[noreturn]] void LeaveBusy();
[[noreturn]] void LeaveOpen();
[[noreturn]] void LeaveForMaintenance();
[[noreturn]] void LeaveForConfiguration();
[[noreturn]] void LeaveForCommunications();
[[noreturn]] void LeaveForOtherProgram(int which);
// The session screen after a connection: status lines, session window, echo on.
void CompleteConnection();

}  // namespace zun
