// Reading the network sections of BOARD.INI, every value checked.
#include "tools/ftn/ftn_config.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "shared/board_identity.h"

namespace zun {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// Reads one section's keys through a table of handlers; an unknown key is an error, so
// a misspelt setting never silently means its default.
struct KeyReader {
  const Settings& settings;
  std::string& error;
  bool Fail(const Setting& s, const std::string& what) {
    error = SettingError(settings, s.line, what);
    return false;
  }
  bool Address(const Setting& s, FtnAddress& out) {
    if (ParseFtnAddress(s.value, out)) return true;
    return Fail(s, s.key + " \"" + s.value + "\" is not an address zone:net/node[.point]");
  }
  bool Base(const Setting& s, int32_t& out) {
    long n = 0;
    if (!SettingNumber(settings, s, 0, 999999999, n, error)) return false;
    out = int32_t(n);
    return true;
  }
  bool Text(const Setting& s, size_t max, std::string& out, bool blanks_allowed = true) {
    if (s.value.size() > max) return Fail(s, s.key + " is longer than " + std::to_string(max) + " characters");
    for (char c : s.value)
      if (static_cast<unsigned char>(c) < 0x20 || (!blanks_allowed && c == ' '))
        return Fail(s, s.key + " may not hold " + std::string(blanks_allowed ? "control characters" : "blanks"));
    out = s.value;
    return true;
  }
  bool Folder(const Setting& s, std::string& out) {
    if (s.value.empty()) return Fail(s, s.key + " is empty");
    if (s.value.find('"') != std::string::npos || s.value.find(' ') != std::string::npos)
      return Fail(s, s.key + " may not hold blanks or quotes");
    out = s.value;
    return true;
  }
};

bool ReadMain(const Settings& settings, const SettingsSection& section, FtnConfig& out,
              std::string& error) {
  KeyReader r{settings, error};
  for (const Setting& s : section.settings) {
    std::string key = Upper(s.key);
    if (key == "ADDRESSES" || key == "ADDRESS") {
      for (const std::string& word : Words(s.value)) {
        FtnAddress a;
        if (!ParseFtnAddress(word, a))
          return r.Fail(s, "\"" + word + "\" is not an address zone:net/node[.point]");
        out.addresses.push_back(a);
      }
    } else if (key == "ORIGIN") {
      if (!r.Text(s, 50, out.origin)) return false;
    } else if (key == "NETMAIL_BASE") {
      if (!r.Base(s, out.netmail_base)) return false;
    } else if (key == "BAD_BASE") {
      if (!r.Base(s, out.bad_base)) return false;
    } else if (key == "INBOUND") {
      if (!r.Folder(s, out.inbound)) return false;
    } else if (key == "OUTBOUND") {
      if (!r.Folder(s, out.outbound)) return false;
    } else if (key == "BINKD_PORT") {
      long n = 0;
      if (!SettingNumber(settings, s, 0, 65535, n, error)) return false;
      out.binkd_port = int(n);
    } else if (key == "BINKD") {
      if (!r.Folder(s, out.binkd)) return false;
    } else if (key == "SYSOP") {
      if (!r.Text(s, 40, out.sysop) || out.sysop.find('"') != std::string::npos)
        return error.empty() ? r.Fail(s, "sysop may not hold quotes") : false;
    } else {
      return r.Fail(s, "unknown key \"" + s.key + "\" in [" + section.name + "]");
    }
  }
  if (out.addresses.empty())
    return r.Fail(Setting{"", "", section.line}, "[ftn] needs the board's addresses (addresses = zone:net/node)");
  if (out.bad_base < 0)
    return r.Fail(Setting{"", "", section.line}, "[ftn] needs bad_base, the base for mail of unknown areas");
  return true;
}

bool ReadUplink(const Settings& settings, const SettingsSection& section, FtnConfig& out,
                std::string& error) {
  KeyReader r{settings, error};
  FtnUplink u;
  u.name = SectionArgument(section);
  bool have_address = false;
  if (u.name.empty() || u.name.find(' ') != std::string::npos)
    return r.Fail(Setting{"", "", section.line}, "an uplink section is named with one word: [uplink hub]");
  for (const FtnUplink& other : out.uplinks)
    if (Upper(other.name) == Upper(u.name))
      return r.Fail(Setting{"", "", section.line}, "uplink " + u.name + " is named twice");
  for (const Setting& s : section.settings) {
    std::string key = Upper(s.key);
    if (key == "ADDRESS") {
      if (!r.Address(s, u.address)) return false;
      have_address = true;
    } else if (key == "HOST") {
      std::string host = s.value;
      size_t colon = host.rfind(':');
      if (colon != std::string::npos) {
        Setting port{s.key, host.substr(colon + 1), s.line};
        long n = 0;
        if (!SettingNumber(settings, port, 1, 65535, n, error)) return false;
        u.port = int(n);
        host = host.substr(0, colon);
      }
      bool ok = !host.empty();
      for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) ok = false;
      if (!ok) return r.Fail(s, "host \"" + s.value + "\" is not a host name or address with an optional :port");
      u.host = host;
    } else if (key == "SESSION_PASSWORD") {
      if (!r.Text(s, 40, u.session_password, false)) return false;
      if (u.session_password == "-") return r.Fail(s, "session_password \"-\" would mean none to binkd");
    } else if (key == "PACKET_PASSWORD") {
      if (!r.Text(s, kPacketPasswordWidth, u.packet_password, false)) return false;
    } else {
      return r.Fail(s, "unknown key \"" + s.key + "\" in [" + section.name + "]");
    }
  }
  if (!have_address) return r.Fail(Setting{"", "", section.line}, "uplink " + u.name + " has no address");
  if (FindUplink(out, u.address) >= 0)
    return r.Fail(Setting{"", "", section.line}, "two uplinks have the address " + FormatFtnAddress(u.address));
  out.uplinks.push_back(u);
  return true;
}

bool ReadArea(const Settings& settings, const SettingsSection& section, FtnConfig& out,
              std::string& error) {
  KeyReader r{settings, error};
  FtnArea a;
  a.tag = Upper(SectionArgument(section));
  Setting here{"", "", section.line};
  bool tag_ok = !a.tag.empty() && a.tag.size() <= 60;
  for (char c : a.tag)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) tag_ok = false;
  if (!tag_ok) return r.Fail(here, "an area section is named by its tag, one word: [area FSX_GEN]");
  if (FindArea(out, a.tag) >= 0) return r.Fail(here, "area " + a.tag + " is named twice");
  bool have_base = false;
  for (const Setting& s : section.settings) {
    std::string key = Upper(s.key);
    if (key == "BASE") {
      if (!r.Base(s, a.base)) return false;
      have_base = true;
    } else if (key == "UPLINKS") {
      for (const std::string& name : Words(s.value)) {
        size_t k = 0;
        while (k < out.uplinks.size() && Upper(out.uplinks[k].name) != Upper(name)) ++k;
        if (k == out.uplinks.size()) return r.Fail(s, "no [uplink " + name + "] section");
        if (std::find(a.uplinks.begin(), a.uplinks.end(), k) == a.uplinks.end()) a.uplinks.push_back(k);
      }
    } else {
      return r.Fail(s, "unknown key \"" + s.key + "\" in [" + section.name + "]");
    }
  }
  if (!have_base) return r.Fail(here, "area " + a.tag + " has no base");
  if (a.base == out.netmail_base || a.base == out.bad_base)
    return r.Fail(here, "area " + a.tag + " uses the netmail or bad-mail base");
  for (const FtnArea& other : out.areas)
    if (other.base == a.base) return r.Fail(here, "areas " + other.tag + " and " + a.tag + " share base " + std::to_string(a.base));
  out.areas.push_back(a);
  return true;
}

}  // namespace

bool ReadFtnConfig(const Settings& settings, FtnConfig& out, std::string& error) {
  out = FtnConfig{};
  error.clear();
  BoardIdentity identity;
  if (!ReadBoardIdentity(settings, identity, error)) return false;
  out.board_name = identity.name;
  const SettingsSection* main = FindSection(settings, "ftn");
  auto uplinks = SectionsOfKind(settings, "uplink");
  auto areas = SectionsOfKind(settings, "area");
  if (!main) {
    const SettingsSection* stray = !uplinks.empty() ? uplinks[0] : !areas.empty() ? areas[0] : nullptr;
    if (stray) {
      error = SettingError(settings, stray->line, "[" + stray->name + "] without an [ftn] section");
      return false;
    }
    return true;
  }
  out.configured = true;
  if (!ReadMain(settings, *main, out, error)) return false;
  if (out.netmail_base >= 0 && out.netmail_base == out.bad_base) {
    error = SettingError(settings, main->line, "netmail_base and bad_base are the same base");
    return false;
  }
  for (const SettingsSection* s : uplinks)
    if (!ReadUplink(settings, *s, out, error)) return false;
  for (const SettingsSection* s : areas)
    if (!ReadArea(settings, *s, out, error)) return false;
  return true;
}

int FindUplink(const FtnConfig& config, const FtnAddress& address) {
  for (size_t k = 0; k < config.uplinks.size(); ++k)
    if (config.uplinks[k].address == address) return int(k);
  return -1;
}

int FindArea(const FtnConfig& config, const std::string& tag) {
  std::string upper = Upper(tag);
  for (size_t k = 0; k < config.areas.size(); ++k)
    if (config.areas[k].tag == upper) return int(k);
  return -1;
}

FtnAddress AkaFor(const FtnConfig& config, const FtnAddress& other) {
  for (const FtnAddress& a : config.addresses)
    if (a.zone == other.zone) return a;
  return config.addresses.front();
}

bool IsOwnAddress(const FtnConfig& config, const FtnAddress& address) {
  return std::find(config.addresses.begin(), config.addresses.end(), address) != config.addresses.end();
}

}  // namespace zun
