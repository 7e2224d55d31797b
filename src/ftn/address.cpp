// Node addresses: zone:net/node.point, as configurations, origin lines and MSGIDs write them.
#include <charconv>

#include "ftn/ftn.h"

namespace zun {
namespace {

// A decimal number of 0..65535 at the front of text; moves text past it.
bool TakeNumber(std::string_view& text, int& out) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5) return false;
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + digits, value);
  if (value > 65535) return false;
  out = int(value);
  text.remove_prefix(digits);
  return true;
}

bool Take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool ParseFtnAddress(std::string_view text, FtnAddress& out) {
  size_t at = text.find('@');
  if (at != std::string_view::npos) text = text.substr(0, at);
  FtnAddress a;
  if (!TakeNumber(text, a.zone) || !Take(text, ':') || !TakeNumber(text, a.net) ||
      !Take(text, '/') || !TakeNumber(text, a.node))
    return false;
  if (Take(text, '.') && !TakeNumber(text, a.point)) return false;
  if (!text.empty() || a.zone == 0 || a.net == 0) return false;
  out = a;
  return true;
}

std::string FormatFtnAddress(const FtnAddress& a) {
  std::string s = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) s += "." + std::to_string(a.point);
  return s;
}

bool MsgidAddress(std::string_view msgid, FtnAddress& out) {
  size_t blank = msgid.find(' ');
  return ParseFtnAddress(msgid.substr(0, blank), out);
}

}  // namespace zun
