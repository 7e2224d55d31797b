// A real client program (rlogin, openssl s_client, a TLS telnet) in a pseudo-terminal,
// driven through a dialogue by client_dialogue.py.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zun {

// A step of a real client's dialogue (client_dialogue.py): "expect" a text, "send" one,
// "eof" (the client ends).
struct ClientStep {
  std::string kind;
  std::string text;
};
// Runs command in a pseudo-terminal of rows x columns through the steps; "ok" when
// they all passed, else what failed and what the client showed last.
std::string RunClientDialogue(const std::vector<std::string>& command, const std::vector<ClientStep>& steps,
                              int rows = 25, int columns = 80,
                              const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace zun
