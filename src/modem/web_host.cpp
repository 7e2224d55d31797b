// The names the web listener answers to. A page from another site can point a name of
// its own at this machine (DNS rebinding) and then call as if it were the board's page,
// Origin and all; only the Host header shows which name the browser thinks it reached.
#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "modem/web_server.h"

namespace zun {

namespace {

bool IsPort(const std::string& text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool IsAddress(int family, const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(family, text.c_str(), bytes) == 1;
}

}  // namespace

bool ParseWebName(const std::string& text, std::string& name) {
  name = text;
  if (!name.empty() && name.back() == '.') name.pop_back();  // the root's dot names the same host
  if (name.empty() || name.size() > 253 || name.front() == '.' || name.find("..") != std::string::npos) return false;
  for (char& c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-' && c != '.' && c != '_') return false;
    c = char(std::tolower(u));
  }
  return true;
}

bool WebHostAllowed(const std::string& host, const std::vector<std::string>& names) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    size_t close = host.find(']');
    if (close == std::string::npos) return false;
    std::string rest = host.substr(close + 1);
    return IsAddress(AF_INET6, host.substr(1, close - 1)) && (rest.empty() || (rest[0] == ':' && IsPort(rest.substr(1))));
  }
  std::string name = host;
  size_t colon = host.find(':');
  if (colon != std::string::npos) {
    if (!IsPort(host.substr(colon + 1))) return false;  // a second colon too: an IPv6 address needs brackets
    name = host.substr(0, colon);
  }
  std::string lower;
  if (!ParseWebName(name, lower)) return false;
  return IsAddress(AF_INET, lower) || lower == "localhost" || std::find(names.begin(), names.end(), lower) != names.end();
}

}  // namespace zun
