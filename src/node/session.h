// Values of the session that starts when a call is answered or a local login chosen.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

extern bool LocalSession;    // the caller sits at the local keyboard
extern bool SysopLogin;      // "Local sysop login": the login skips the name prompt
extern int16_t ConnectSpeed; // bps of the connection; ModemSpeed for local sessions
extern std::string SpeedText;  // ConnectSpeed in decimal, as the caller is shown it
extern int16_t SpeedFactor;    // ConnectSpeed div 300

// Sets ConnectSpeed, SpeedText and SpeedFactor together.
void SetConnectSpeed(int16_t speed);

// Today as MM-DD-YY and the time as HH:MM:SS, as the session's records and texts show them.
std::string DateStr();
std::string TimeStr();

// The name of the caller's current message base, as shown by prompts (macro B); the
// message bases set it.
extern std::string CurrentBaseName;

}  // namespace zun
