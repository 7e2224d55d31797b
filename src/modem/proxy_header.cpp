#include "modem/proxy_header.h"

#include <arpa/inet.h>

#include <cstring>

namespace zun {

namespace {

constexpr char kV1Start[] = "PROXY ";
constexpr size_t kV1Limit = 107;  // the longest version 1 line, CR LF included
constexpr unsigned char kV2Signature[12] = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};

bool IsAddress(const std::string& text, bool v6) {
  unsigned char buf[16];
  return inet_pton(v6 ? AF_INET6 : AF_INET, text.c_str(), buf) == 1;
}

bool ParsePort(const std::string& text, uint16_t& port) {
  if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + unsigned(c - '0');
  }
  if (value > 65535) return false;
  port = uint16_t(value);
  return true;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= line.size()) {
    size_t space = line.find(' ', at);
    if (space == std::string_view::npos) space = line.size();
    words.emplace_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

ProxyParse Bad(std::string& error, const char* why) {
  error = why;
  return ProxyParse::kBad;
}

ProxyParse ParseV1(std::string_view bytes, ProxyHeader& h, std::string& error) {
  size_t end = bytes.find("\r\n");
  if (end == std::string_view::npos) {
    if (bytes.size() >= kV1Limit) return Bad(error, "PROXY v1 line too long");
    return ProxyParse::kNeedMore;
  }
  if (end + 2 > kV1Limit) return Bad(error, "PROXY v1 line too long");
  std::vector<std::string> w = Words(bytes.substr(0, end));
  h = ProxyHeader{};
  h.length = end + 2;
  if (w.size() >= 2 && w[1] == "UNKNOWN") return ProxyParse::kDone;  // the rest is to be ignored
  if (w.size() != 6 || (w[1] != "TCP4" && w[1] != "TCP6")) return Bad(error, "PROXY v1 line not understood");
  bool v6 = w[1] == "TCP6";
  uint16_t destination_port = 0;
  if (!IsAddress(w[2], v6) || !IsAddress(w[3], v6) || !ParsePort(w[4], h.port) || !ParsePort(w[5], destination_port))
    return Bad(error, "PROXY v1 addresses not understood");
  h.has_address = true;
  h.address = w[2];
  return ProxyParse::kDone;
}

ProxyParse ParseV2(std::string_view bytes, ProxyHeader& h, std::string& error) {
  if (bytes.size() < 16) return ProxyParse::kNeedMore;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if ((p[12] >> 4) != 2) return Bad(error, "PROXY v2 of an unknown version");
  int command = p[12] & 0x0F;
  if (command > 1) return Bad(error, "PROXY v2 with an unknown command");
  size_t length = size_t(p[14]) << 8 | p[15];
  if (bytes.size() < 16 + length) return ProxyParse::kNeedMore;
  h = ProxyHeader{};
  h.length = 16 + length;
  if (command == 0) return ProxyParse::kDone;  // LOCAL: the proxy's own connection
  int family = p[13] >> 4, protocol = p[13] & 0x0F;
  if (protocol != 1 || (family != 1 && family != 2)) return ProxyParse::kDone;  // not TCP over IP: as UNKNOWN
  size_t need = family == 1 ? 12 : 36;
  if (length < need) return Bad(error, "PROXY v2 addresses cut short");
  char text[INET6_ADDRSTRLEN];
  if (!inet_ntop(family == 1 ? AF_INET : AF_INET6, p + 16, text, sizeof text))
    return Bad(error, "PROXY v2 address not understood");
  size_t ports = 16 + (family == 1 ? 8 : 32);
  h.has_address = true;
  h.address = text;
  h.port = uint16_t(p[ports] << 8 | p[ports + 1]);
  return ProxyParse::kDone;
}

}  // namespace

ProxyParse ParseProxyHeader(std::string_view bytes, ProxyHeader& header, std::string& error) {
  size_t n = bytes.size();
  if (n == 0) return ProxyParse::kNeedMore;
  if (bytes[0] == 'P') {
    size_t compare = n < 6 ? n : 6;
    if (bytes.compare(0, compare, std::string_view(kV1Start, compare)) != 0) return Bad(error, "no PROXY header");
    return n < 6 ? ProxyParse::kNeedMore : ParseV1(bytes, header, error);
  }
  size_t compare = n < 12 ? n : 12;
  if (std::memcmp(bytes.data(), kV2Signature, compare) != 0) return Bad(error, "no PROXY header");
  return n < 12 ? ProxyParse::kNeedMore : ParseV2(bytes, header, error);
}

size_t ProxyBytesWanted(std::string_view got) {
  if (got.empty() || got[0] == 'P') {
    // Version 1 ends at its CR LF: one byte at a time, at most one line.
    if (got.size() >= kV1Limit || (got.size() >= 2 && got.substr(got.size() - 2) == "\r\n")) return 0;
    return 1;
  }
  if (got.size() < 16) return 16 - got.size();
  const auto* p = reinterpret_cast<const unsigned char*>(got.data());
  size_t total = 16 + (size_t(p[14]) << 8 | p[15]);
  return got.size() < total ? total - got.size() : 0;
}

bool ParseTrustedProxy(const std::string& text, TrustedProxy& out, std::string& error) {
  out = TrustedProxy{};
  std::string address = text;
  int prefix = -1;
  size_t slash = text.find('/');
  if (slash != std::string::npos) {
    address = text.substr(0, slash);
    std::string bits = text.substr(slash + 1);
    if (bits.empty() || bits.size() > 3 || bits.find_first_not_of("0123456789") != std::string::npos) {
      error = "bad network " + text;
      return false;
    }
    prefix = std::stoi(bits);
  }
  if (inet_pton(AF_INET, address.c_str(), out.bytes) == 1) {
    out.v6 = false;
  } else if (inet_pton(AF_INET6, address.c_str(), out.bytes) == 1) {
    out.v6 = true;
  } else {
    error = "not a numeric IPv4 or IPv6 address: " + text;
    return false;
  }
  int most = out.v6 ? 128 : 32;
  if (prefix > most) {
    error = "bad network " + text;
    return false;
  }
  out.prefix = prefix < 0 ? most : prefix;
  return true;
}

bool IsTrustedProxy(const std::vector<TrustedProxy>& trusted, const std::string& address) {
  unsigned char bytes[16] = {};
  bool v6 = false;
  if (inet_pton(AF_INET, address.c_str(), bytes) != 1) {
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return false;
    v6 = true;
    // An IPv4 peer on a dual-stack socket shows as ::ffff:a.b.c.d.
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, kMapped, 12) == 0) {
      std::memmove(bytes, bytes + 12, 4);
      v6 = false;
    }
  }
  for (const TrustedProxy& t : trusted) {
    if (t.v6 != v6) continue;
    int full = t.prefix / 8, rest = t.prefix % 8;
    if (std::memcmp(bytes, t.bytes, size_t(full)) != 0) continue;
    if (rest != 0) {
      unsigned char mask = uint8_t(0xFF << (8 - rest));
      if ((bytes[full] & mask) != (t.bytes[full] & mask)) continue;
    }
    return true;
  }
  return false;
}

std::string ForwardedForAddress(std::string_view header) {
  size_t comma = header.rfind(',');
  std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  std::string address(last);
  if (address.size() > 2 && address.front() == '[' && address.find(']') != std::string::npos)
    address = address.substr(1, address.find(']') - 1);  // "[2001:db8::1]:443"
  unsigned char buf[16];
  if (inet_pton(AF_INET, address.c_str(), buf) == 1 || inet_pton(AF_INET6, address.c_str(), buf) == 1) return address;
  return "";
}

}  // namespace zun
