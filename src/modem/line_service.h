// The line service: zunmodem's lines offered over TCP to nodes on other machines
// (--line-service), each connection TLS 1.3 on the board's line key and then the line
// socket's frames (lineproto/line_tls.h). Beside the modem bank, not in it: a
// connection is relayed to its line's own Unix socket, so the bank sees a local UART
// client as always and its loop knows nothing of TCP lines. Its threads run apart from
// the loop and only log (ModemLog) besides relaying.
//
// A peer without the key is refused and logged ("line service: ADDR:PORT refused: ...").
// A connection that breaks (no clean TLS close) drops its line's DTR before the relay
// lets the line go, so a call in progress is hung up: the node on the far side has
// lost its carrier with it and takes the line back when it reconnects.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zun {

// zunmodem's options for it: --line-service [ADDR:]PORT, --line-service-lines NAME,...
// (default: every line), --line-key FILE (needed with --line-service).
struct LineServiceOption {
  bool enabled = false;
  std::string address = "127.0.0.1";
  uint16_t port = 0;
  std::vector<std::string> names;
  std::string key_path;
};
bool IsLineServiceOptionName(const std::string& name);
bool ParseLineServiceOption(const std::string& name, const std::string& value, LineServiceOption& option,
                            std::string& error);
// The option's lines by name among the bank's line socket paths; false with a reason
// for a name no line has, or two lines of one name.
struct LineServiceSetup;
bool ResolveLineService(const LineServiceOption& option, const std::vector<std::string>& line_paths,
                        LineServiceSetup& setup, std::string& error);
extern const char* const kLineServiceUsage;

struct LineServiceSetup {
  std::string address = "127.0.0.1";
  uint16_t port = 0;
  std::string key_path;
  // The lines offered: name (LineNameOfPath) and socket path.
  std::vector<std::pair<std::string, std::string>> lines;
};

struct LineService;

// Listens and serves until StopLineService; null with a reason when the key or the port
// cannot be had. Logs where it listens (port 0: the one it took).
LineService* StartLineService(const LineServiceSetup& setup, std::string& error);
// Ends every connection (their lines keep their last DTR, as when a node stops) and frees it.
void StopLineService(LineService* service);

}  // namespace zun
