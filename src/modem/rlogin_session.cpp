// RLogin (RFC 1282) on the caller's side. The client opens with NUL, its local user
// name, the user name it asks for and "terminal/speed", each ended by NUL; we answer
// NUL and ask for the window size with the urgent byte 0x80, which the client answers,
// and repeats on every change, in-band: FF FF 's' 's', then rows, columns, x and y
// pixels as 16-bit big-endian numbers. The name asked for is only typed at the
// board's name prompt: rlogin's trust in the client's machine is never taken.
#include <cstdint>

#include "modem/caller_session.h"

namespace zun {

namespace {

constexpr size_t kFieldLimit = 256;  // a name or terminal longer than this is no client's
constexpr char kWindowMagic[] = "\xff\xffss";
constexpr size_t kWindowBytes = 12;

void EndField(CallerSession& s) {
  RloginState& r = s.rlogin;
  switch (r.fields) {
    case 2: s.login_name = CleanClientName(r.field, true); break;
    case 3: {
      std::string type = r.field.substr(0, r.field.find('/'));
      s.terminal = CleanClientName(type);
      s.terminal_known = true;
      break;
    }
    default: break;  // the client's local user name: nothing of ours
  }
  r.field.clear();
  if (++r.fields == 4) {
    r.done = true;
    s.to_network += '\0';
    s.urgent += '\x80';
  }
}

// Caller data after the hello: window-size messages (even split across reads) are
// taken out, everything else passes.
void TakeData(CallerSession& s, const char* bytes, size_t count) {
  RloginState& r = s.rlogin;
  std::string data = r.held;
  data.append(bytes, count);
  r.held.clear();
  size_t i = 0;
  while (i < data.size()) {
    if (data[i] == '\xff') {
      size_t avail = data.size() - i;
      size_t compare = avail < 4 ? avail : 4;
      if (data.compare(i, compare, kWindowMagic, compare) == 0) {
        if (avail < kWindowBytes) {
          r.held = data.substr(i);
          break;
        }
        auto at = [&](size_t k) { return int(uint8_t(data[i + k])) * 256 + int(uint8_t(data[i + k + 1])); };
        s.rows = at(4);
        s.columns = at(6);
        i += kWindowBytes;
        continue;
      }
    }
    s.to_modem += data[i++];
  }
}

}  // namespace

void RloginFromNetwork(CallerSession& s, const char* bytes, size_t count) {
  RloginState& r = s.rlogin;
  size_t i = 0;
  while (!r.done && i < count) {
    char c = bytes[i++];
    if (r.fields == 0) {
      if (c != '\0') {
        s.note = "rlogin: the client did not open with NUL";
        s.failed = true;
        return;
      }
      r.fields = 1;
      continue;
    }
    if (c == '\0') {
      EndField(s);
      continue;
    }
    if (r.field.size() >= kFieldLimit) {
      s.note = "rlogin: a field of the client's hello is too long";
      s.failed = true;
      return;
    }
    r.field += c;
  }
  if (r.done && i < count) TakeData(s, bytes + i, count - i);
}

}  // namespace zun
