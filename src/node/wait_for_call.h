// Waiting for a call at the console, answering it, and the console's choices.
#pragma once
#include <string>

#include "node/waiting_screen.h"

namespace zun {

// What a caller handed to an outside program left in USER<suffix>.OUT, for the login.
struct ResumeInfoRecord {
  std::string UserNumber = "0";  // "0": no resumed session
  std::string PromptFile;
  std::string MenuFile;
  int LeftMinute = 0;            // minute of the day the caller left
};
extern ResumeInfoRecord ResumeInfo;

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
// Takes a caller back from USER<suffix>.OUT; false when there is no such file.
bool Resume();
// The session screen after a connection: status lines, session window, echo on.
void CompleteConnection();
// Start, end and step in Hz, ms per step, sweeps, ms of silence after each sweep.
void SweepTone(int start_hz, int end_hz, int step_hz, int step_ms, int sweeps, int pause_ms);

}  // namespace zun
