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

// The host keys, an Ed25519 one at key_path and an RSA one beside it (RsaHostKeyPath):
// each that is not there yet is made (mode 0600) and both are loaded; keys that are
// there are checked readable now and loaded at the first SSH call (a call that finds
// them unusable is refused, its log line says why). Null with a reason when it cannot;
// notice says what the sysop should know (a key made, or one that others may read).
// SHA-1 signatures, key exchanges and MACs are refused.
constexpr int kRsaHostKeyBits = 3072;
std::string RsaHostKeyPath(const std::string& key_path);
SshServer* StartSshServer(const std::string& key_path, std::string& error, std::string& notice);
void StopSshServer(SshServer* server);

std::unique_ptr<CallerLink> MakeSshLink(SshServer& server, int fd);

}  // namespace zun
