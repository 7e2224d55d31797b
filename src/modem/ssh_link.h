// SSH callers through libssh, as transport only: any user name is let in with no
// password or any password (the board's own login does the asking); a session
// channel that asks for a shell is the call, its pty's terminal type and size are
// kept with it; exec, subsystems, forwarding and agent requests are refused.
#pragma once
#include <memory>
#include <string>

#include "modem/caller_link.h"

namespace zun {

struct SshServer;

// Loads the host key at key_path, or makes an ed25519 one there (mode 0600) when there
// is none. Null with a reason when it cannot; notice says what the sysop should know
// (a key made, or one that others may read).
SshServer* StartSshServer(const std::string& key_path, std::string& error, std::string& notice);
void StopSshServer(SshServer* server);

std::unique_ptr<CallerLink> MakeSshLink(SshServer& server, int fd);

}  // namespace zun
