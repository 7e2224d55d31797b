#include "shared/board_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zun {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Blanks inside a section name count as one, so "[uplink  hub]" is "[uplink hub]".
std::string FoldBlanks(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

bool IsComment(std::string_view line) { return line.empty() || line[0] == '#' || line[0] == ';'; }

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Which section a line opens, or false when it opens none.
bool SectionLine(std::string_view line, std::string& name) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  name = FoldBlanks(line.substr(1, line.size() - 2));
  return true;
}

bool KeyOf(std::string_view line, std::string_view& key) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  return !key.empty();
}

}  // namespace

std::string SettingError(const Settings& settings, int line, std::string_view what) {
  return settings.file_name + " line " + std::to_string(line) + ": " + std::string(what);
}

bool ParseSettings(std::string_view text, std::string_view file_name, Settings& out, std::string& error) {
  out = Settings{};
  out.file_name = std::string(file_name);
  out.sections.push_back(SettingsSection{});
  int number = 0;
  for (std::string_view raw : SplitLines(text)) {
    ++number;
    std::string_view line = Trim(raw);
    if (IsComment(line)) continue;
    std::string name;
    if (line.front() == '[') {
      if (!SectionLine(line, name) || name.empty()) {
        error = SettingError(out, number, "a section line is a name between [ and ]");
        return false;
      }
      if (FindSection(out, name)) {
        error = SettingError(out, number, "section [" + name + "] appears twice");
        return false;
      }
      out.sections.push_back(SettingsSection{name, number, {}});
      continue;
    }
    std::string_view key;
    if (!KeyOf(line, key)) {
      error = SettingError(out, number, "expected \"key = value\", a [section] or a # comment");
      return false;
    }
    SettingsSection& section = out.sections.back();
    if (FindSetting(section, key)) {
      error = SettingError(out, number, "\"" + std::string(key) + "\" appears twice in this section");
      return false;
    }
    std::string_view value = Trim(line.substr(line.find('=') + 1));
    section.settings.push_back(Setting{std::string(key), std::string(value), number});
  }
  return true;
}

const SettingsSection* FindSection(const Settings& settings, std::string_view name) {
  std::string folded = FoldBlanks(name);
  for (const SettingsSection& section : settings.sections)
    if (SameWord(section.name, folded)) return &section;
  return nullptr;
}

std::vector<const SettingsSection*> SectionsOfKind(const Settings& settings, std::string_view kind) {
  std::vector<const SettingsSection*> found;
  for (const SettingsSection& section : settings.sections) {
    std::string_view name = section.name;
    if (SameWord(name.substr(0, name.find(' ')), kind) && !name.empty()) found.push_back(&section);
  }
  return found;
}

std::string SectionArgument(const SettingsSection& section) {
  size_t blank = section.name.find(' ');
  return blank == std::string::npos ? std::string() : section.name.substr(blank + 1);
}

const Setting* FindSetting(const SettingsSection& section, std::string_view key) {
  for (const Setting& setting : section.settings)
    if (SameWord(setting.key, key)) return &setting;
  return nullptr;
}

bool SettingNumber(const Settings& settings, const Setting& setting, long min, long max, long& out,
                   std::string& error) {
  const std::string& v = setting.value;
  long n = 0;
  auto [end, failure] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || v[0] == '+' || failure != std::errc() || end != v.data() + v.size() || n < min || n > max) {
    error = SettingError(settings, setting.line,
                         setting.key + " must be a whole number from " + std::to_string(min) + " to " +
                             std::to_string(max) + ", not \"" + v + "\"");
    return false;
  }
  out = n;
  return true;
}

bool SettingYesNo(const Settings& settings, const Setting& setting, bool& out, std::string& error) {
  for (const char* yes : {"yes", "true", "on", "1"})
    if (SameWord(setting.value, yes)) return out = true, true;
  for (const char* no : {"no", "false", "off", "0"})
    if (SameWord(setting.value, no)) return out = false, true;
  error = SettingError(settings, setting.line, setting.key + " must be yes or no, not \"" + setting.value + "\"");
  return false;
}

namespace {

// Where a key's line is in the text (index into lines), and where its section ends:
// the index after the section's last non-blank line, or npos when there is no section.
struct Place {
  size_t key_line = std::string::npos;
  size_t section_end = std::string::npos;
};

Place Locate(const std::vector<std::string_view>& lines, std::string_view section, std::string_view key) {
  Place place;
  std::string wanted = FoldBlanks(section);
  bool inside = wanted.empty();
  if (inside) place.section_end = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = Trim(lines[i]);
    std::string name;
    if (SectionLine(line, name)) {
      inside = SameWord(name, wanted);
      if (inside) place.section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!IsComment(line)) place.section_end = i + 1;
    std::string_view found;
    if (!IsComment(line) && KeyOf(line, found) && SameWord(found, key)) place.key_line = i;
  }
  return place;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

std::string SetSettingInText(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  std::vector<std::string_view> views = SplitLines(text);
  Place place = Locate(views, section, key);
  std::vector<std::string> lines(views.begin(), views.end());
  std::string entry = std::string(key) + " = " + std::string(value);
  if (place.key_line != std::string::npos) {
    lines[place.key_line] = entry;
  } else if (place.section_end != std::string::npos) {
    lines.insert(lines.begin() + static_cast<long>(place.section_end), entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + FoldBlanks(section) + "]");
    lines.push_back(entry);
  }
  return Join(lines);
}

std::string RemoveSettingFromText(std::string_view text, std::string_view section, std::string_view key) {
  std::vector<std::string_view> views = SplitLines(text);
  Place place = Locate(views, section, key);
  std::vector<std::string> lines(views.begin(), views.end());
  if (place.key_line != std::string::npos) lines.erase(lines.begin() + static_cast<long>(place.key_line));
  return Join(lines);
}

std::string RemoveSectionFromText(std::string_view text, std::string_view section) {
  std::string wanted = FoldBlanks(section);
  std::vector<std::string> kept;
  bool inside = false;
  for (std::string_view line : SplitLines(text)) {
    std::string name;
    if (SectionLine(Trim(line), name)) inside = SameWord(name, wanted);
    if (!inside) kept.emplace_back(line);
  }
  return Join(kept);
}

}  // namespace zun
