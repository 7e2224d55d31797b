// The line service's key file and the TCP line address (line_tls.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "lineproto/line_tls.h"

namespace zun {
namespace {

constexpr size_t kKeyMinBytes = 16;
constexpr size_t kKeyMaxBytes = 48;  // what TLS 1.3 holds as an external PSK here
constexpr size_t kKeyFileMaxBytes = 4096;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool LoadLineKey(const std::string& path, LineKey& key, std::string& error) {
  key.bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "line key " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  std::string text;
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    error = "line key " + path + ": not a regular file";
    ok = false;
  } else if (ok && st.st_uid != geteuid()) {
    error = "line key " + path + ": belongs to another account";
    ok = false;
  } else if (ok && (st.st_mode & 077) != 0) {
    error = "line key " + path + ": other accounts may read it (chmod 600 " + path + ")";
    ok = false;
  } else if (ok) {
    char buf[kKeyFileMaxBytes + 1];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 || size_t(n) > kKeyFileMaxBytes) {
      error = "line key " + path + ": cannot be read or is too long";
      ok = false;
    } else {
      text.assign(buf, size_t(n));
    }
  }
  close(fd);
  if (!ok) return false;
  std::string digits;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (HexValue(c) < 0) {
      error = "line key " + path + ": not hex digits";
      return false;
    }
    digits.push_back(c);
  }
  if (digits.size() % 2 != 0 || digits.size() / 2 < kKeyMinBytes || digits.size() / 2 > kKeyMaxBytes) {
    error = "line key " + path + ": needs " + std::to_string(kKeyMinBytes) + " to " +
            std::to_string(kKeyMaxBytes) + " bytes as hex digits (openssl rand -hex 32)";
    return false;
  }
  for (size_t i = 0; i < digits.size(); i += 2)
    key.bytes.push_back(uint8_t(HexValue(digits[i]) * 16 + HexValue(digits[i + 1])));
  return true;
}

bool IsTlsLineAddress(const std::string& address) { return address.rfind("tls:", 0) == 0; }

bool ParseTlsLineAddress(const std::string& address, TlsLineAddress& out, std::string& error) {
  out = TlsLineAddress{};
  auto bad = [&](const std::string& why) {
    error = "bad TCP line " + address + ": " + why + " (tls:HOST:PORT/LINE)";
    return false;
  };
  if (!IsTlsLineAddress(address)) return bad("it does not start with tls:");
  std::string rest = address.substr(4);
  size_t slash = rest.find('/');
  if (slash == std::string::npos || slash + 1 >= rest.size()) return bad("no line name");
  out.line = rest.substr(slash + 1);
  for (char c : out.line)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
      return bad("a line name is letters, digits, '-', '_' and '.'");
  rest.resize(slash);
  size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size()) return bad("no host and port");
  out.host = rest.substr(0, colon);
  out.port = rest.substr(colon + 1);
  if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
    out.host = out.host.substr(1, out.host.size() - 2);
  for (char c : out.port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return bad("the port is not a number");
  if (out.host.empty() || out.port.size() > 5 || std::stoul(out.port) == 0 || std::stoul(out.port) > 65535)
    return bad("no host, or a port not 1-65535");
  return true;
}

std::string LineNameOfPath(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const std::string suffix = ".sock";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

}  // namespace zun
