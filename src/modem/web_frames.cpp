// What a browser sends on a web connection, read as it goes by: the first request's
// headers, and when it asks for a WebSocket, the frames after it. Only the framing is
// looked at (the library reads the rest): a frame from a client must be masked, and
// one that is not fails the connection.
#include <strings.h>

#include <algorithm>

#include "modem/web_server.h"

namespace zun {

namespace {

// Beyond this the first request is no request the library takes either.
constexpr size_t kMostRequestBytes = 16 * 1024;

// Whether a header block asks to become a WebSocket: an Upgrade header naming it, in
// any case and among other words (more than the library itself takes, never less).
bool AsksForWebSocket(const std::string& request) {
  size_t at = 0;
  while ((at = request.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (strncasecmp(request.c_str() + at, "upgrade:", 8) != 0) continue;
    size_t end = request.find("\r\n", at);
    std::string value = request.substr(at + 8, end - at - 8);
    for (char& c : value) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (value.find("websocket") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool CheckBrowserBytes(BrowserStream& s, const char* bytes, size_t count, std::string& why) {
  for (size_t i = 0; i < count;) {
    switch (s.phase) {
      case BrowserStream::Phase::kRequest: {
        size_t take = count - i;
        size_t before = s.request.size();
        s.request.append(bytes + i, take);
        size_t end = s.request.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
        if (end == std::string::npos) {
          if (s.request.size() > kMostRequestBytes) s.phase = BrowserStream::Phase::kOther;
          return true;
        }
        i += end + 4 - before;
        s.phase = AsksForWebSocket(s.request.substr(0, end + 2)) ? BrowserStream::Phase::kFrames
                                                                 : BrowserStream::Phase::kOther;
        s.request.clear();
        break;
      }
      case BrowserStream::Phase::kOther:
        return true;
      case BrowserStream::Phase::kFrames:
        if (s.payload_left > 0) {
          uint64_t skip = std::min<uint64_t>(s.payload_left, count - i);
          s.payload_left -= skip;
          i += size_t(skip);
          break;
        }
        s.header[s.header_got++] = uint8_t(bytes[i++]);
        if (s.header_got == 2 && !(s.header[1] & 0x80)) {
          why = "an unmasked WebSocket frame";
          return false;
        }
        if (s.header_got >= 2) {
          uint8_t length = s.header[1] & 0x7f;
          int wanted = 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + 4;
          if (s.header_got < wanted) break;
          uint64_t payload = length;
          if (length >= 126) {
            payload = 0;
            for (int b = 2; b < wanted - 4; ++b) payload = payload << 8 | s.header[b];
          }
          s.payload_left = payload;
          s.header_got = 0;
        }
        break;
    }
  }
  return true;
}

}  // namespace zun
