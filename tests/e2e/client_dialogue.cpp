#include "client_dialogue.h"

#include <cstdio>

namespace zun {

namespace {

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string RunClientDialogue(const std::vector<std::string>& command, const std::vector<ClientStep>& steps,
                              int rows, int columns,
                              const std::vector<std::pair<std::string, std::string>>& env) {
  std::string json = "{\"rows\": " + std::to_string(rows) + ", \"columns\": " + std::to_string(columns) +
                     ", \"command\": [";
  for (size_t i = 0; i < command.size(); ++i) json += (i ? ", " : "") + JsonText(command[i]);
  json += "], \"env\": {";
  for (size_t i = 0; i < env.size(); ++i) json += (i ? ", " : "") + JsonText(env[i].first) + ": " + JsonText(env[i].second);
  json += "}, \"steps\": [";
  for (size_t i = 0; i < steps.size(); ++i)
    json += std::string(i ? ", " : "") + "[" + JsonText(steps[i].kind) + ", " + JsonText(steps[i].text) + "]";
  json += "]}";
  std::string quoted = "'";
  for (char c : json) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::string shell = "/usr/bin/python3 '" + std::string(ZUN_SOURCE_DIR) + "/tests/e2e/client_dialogue.py' " + quoted + " 2>&1";
  std::string output;
  if (FILE* p = popen(shell.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    pclose(p);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

}  // namespace zun
