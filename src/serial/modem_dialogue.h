// Talking to the modem through the driver: commands out, result lines in.
#pragma once
#include <string>

namespace zun {

// Queues every character of text with ComPutChar, then CR and LF unless the session
// is local.
void ModemCommand(const std::string& text, bool local_session);

// Collects received bytes until a CR and returns them, CR included (at most 80
// characters: bytes past the 79th are dropped, the CR always ends the line). When no
// byte is waiting and the carrier is off, the result is "NO CARRIER" + CR. A
// local-only node does not read the port: the result is empty.
std::string ReadModemLine(bool local_only);

}  // namespace zun
