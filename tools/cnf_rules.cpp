#include "tools/cnf_rules.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace zun {
namespace {

bool TwoDigits(const std::string& s, size_t at, int max) {
  if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
      !std::isdigit(static_cast<unsigned char>(s[at + 1])))
    return false;
  return (s[at] - '0') * 10 + (s[at + 1] - '0') <= max;
}

// HH:MM, or HH:MM:SS with seconds: the forms the node compares the clock with.
bool ClockTime(const std::string& s, bool seconds) {
  size_t size = seconds ? 8 : 5;
  if (s.size() != size || s[2] != ':' || !TwoDigits(s, 0, 23) || !TwoDigits(s, 3, 59)) return false;
  return !seconds || (s[5] == ':' && TwoDigits(s, 6, 59));
}

struct Range {
  long min, max;
  const char* what;
};

const std::map<std::string, Range>& NumberRules() {
  static const std::map<std::string, Range> rules = {
      {"SysopAlias", {0, 1, "0 or 1"}},
      {"NewUsersAllowed", {0, 1, "0 or 1"}},
      {"LockSpeed", {0, 1, "0 or 1"}},
      {"BusyOnLocal", {0, 1, "0 or 1"}},
      {"ExitBusy", {0, 1, "0 or 1"}},
      {"EventForceOff", {0, 1, "0 or 1"}},
      {"ComPort", {1, 4, "from 1 to 4"}},
      {"BlankAfter", {0, 32767, "0 or more seconds"}},
      {"MinLogonSpeed", {0, 32767, "0 or more bps"}},
      {"MinTransferSpeed", {0, 32767, "0 or more bps"}},
      {"TextColour", {0, 15, "a colour from 0 to 15"}},
      {"StatusColour", {0, 15, "a colour from 0 to 15"}},
      {"TextBackground", {0, 7, "a colour from 0 to 7"}},
      {"StatusBackground", {0, 7, "a colour from 0 to 7"}},
      {"MinLogonLevel", {0, 32767, "a security level, 0 or more"}},
      {"SysopLevel", {0, 32767, "a security level, 0 or more"}},
      {"NewUserLevel", {0, 32767, "a security level, 0 or more"}},
      {"PasswordLevel", {0, 32767, "a security level, 0 or more"}},
      {"ReplyLevel", {0, 32767, "a security level, 0 or more"}},
      {"SendLevel", {0, 32767, "a security level, 0 or more"}},
      {"DownloadLevel", {0, 32767, "a security level, 0 or more"}},
      {"AlarmStepDelay", {0, 32767, "0 or more milliseconds"}},
      {"PageSound", {0, 32767, "0 or more (Hz, milliseconds or sweeps)"}},
      {"PagePause", {0, 32767, "0 or more milliseconds"}},
  };
  return rules;
}

}  // namespace

bool CheckConfigValue(const ConfigField& field, const std::string& text, long number, std::string* rule) {
  const std::string name = field.name;
  if (field.kind == ConfigKind::kText) {
    if (name == "AlarmStart" || name == "AlarmEnd" || name == "ChatStart" || name == "ChatEnd") {
      *rule = "must be HH:MM (00:00 to 23:59)";
      return ClockTime(text, false);
    }
    if (name == "EventTime") {
      *rule = "must be HH:MM:SS (00:00:00 to 23:59:59), or empty for no event";
      return text.empty() || ClockTime(text, true);
    }
    if (name == "LoginStep") {
      *rule = "must be one of the step letters A B C D E F G H I M S, or empty";
      return text.empty() || (text.size() == 1 && std::strchr("ABCDEFGHIMS", text[0]));
    }
    if (name == "LoginStepWhen") {
      *rule = "must be N, Y or X, or empty";
      return text.empty() || (text.size() == 1 && std::strchr("NYX", text[0]));
    }
    return true;
  }
  if (name == "ModemSpeed") {
    static const std::set<long> speeds = {300, 600, 1200, 2400, 4800, 9600, 19200};
    *rule = "must be a port speed: 300, 600, 1200, 2400, 4800, 9600 or 19200";
    return speeds.count(number) != 0;
  }
  auto it = NumberRules().find(name);
  if (it == NumberRules().end()) return true;
  *rule = std::string("must be ") + it->second.what;
  return number >= it->second.min && number <= it->second.max;
}

}  // namespace zun
