// The PROXY protocol's header (versions 1 and 2) that a reverse proxy or load balancer
// puts before a connection's first byte to say whom it carries, and the list of
// proxies the sysop trusts to say so. Pure parsing: no sockets here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zun {

enum class ProxyParse { kNeedMore, kDone, kBad };

struct ProxyHeader {
  size_t length = 0;          // bytes of the header, to be taken off the stream
  bool has_address = false;   // false: a LOCAL or UNKNOWN header (the proxy's own check)
  std::string address;        // the caller's address as text ("203.0.113.7", "2001:db8::1")
  uint16_t port = 0;
};

// Reads a header at the start of bytes. NeedMore while what came is a header's start
// that could still complete; Bad (error says why) when it is no header at all.
ProxyParse ParseProxyHeader(std::string_view bytes, ProxyHeader& header, std::string& error);
// How many more bytes may be read from the socket without reading past the header
// that got starts (0 once it is complete or cannot be one): a header is read exactly,
// so what follows stays in the socket for the caller's own protocol.
size_t ProxyBytesWanted(std::string_view got);
// The most bytes a header may take: beyond that, a connection sent no header.
constexpr size_t kProxyHeaderLimit = 16 + 65535;

// Trusted proxies: exact addresses or networks ("10.0.0.0/8", "::1", "fd00::/8").
struct TrustedProxy {
  bool v6 = false;
  uint8_t bytes[16] = {};
  int prefix = 0;  // leading bits that must match
};
// False with a reason when text is no address or network.
bool ParseTrustedProxy(const std::string& text, TrustedProxy& out, std::string& error);
bool IsTrustedProxy(const std::vector<TrustedProxy>& trusted, const std::string& address);

// The caller's address in an X-Forwarded-For header that a trusted proxy sent: the
// rightmost entry, the one that proxy added ("" when there is none that is an address).
std::string ForwardedForAddress(std::string_view header);

}  // namespace zun
