#pragma once
// BOARD.INI and the per-caller files: what goes beyond the node configuration record.
// Sections in brackets, "key = value" lines, '#' or ';' comment lines. This file only
// reads and edits text; settings_file.h puts it on disk. Each feature reads its own
// sections with these lookups and checks every value it takes, naming the line.

#include <string>
#include <string_view>
#include <vector>

namespace zun {

struct Setting {
  std::string key;
  std::string value;
  int line = 0;
};

struct SettingsSection {
  std::string name;  // as written between the brackets, words and all: "uplink hub"
  int line = 0;      // 0 for the unnamed section before the first bracket line
  std::vector<Setting> settings;
};

struct Settings {
  std::string file_name;  // for error texts: "BOARD.INI line 12: ..."
  std::vector<SettingsSection> sections;
};

// False with error naming the line when a line is neither a section, a setting, a
// comment nor blank, or a section or key appears twice (which one would win is a guess).
bool ParseSettings(std::string_view text, std::string_view file_name, Settings& out, std::string& error);

// Names and keys are matched without regard to case.
const SettingsSection* FindSection(const Settings& settings, std::string_view name);
// The sections whose first word is kind: "[uplink hub]" is of kind "uplink".
std::vector<const SettingsSection*> SectionsOfKind(const Settings& settings, std::string_view kind);
// What follows the first word of the name: "hub" for "[uplink hub]".
std::string SectionArgument(const SettingsSection& section);
const Setting* FindSetting(const SettingsSection& section, std::string_view key);

std::string SettingError(const Settings& settings, int line, std::string_view what);

// Checked values: false with an error that names the line, the key and the rule.
bool SettingNumber(const Settings& settings, const Setting& setting, long min, long max, long& out,
                   std::string& error);
bool SettingYesNo(const Settings& settings, const Setting& setting, bool& out, std::string& error);

// The text with one key set: the line rewritten in place when it exists, otherwise added
// at the end of its section, which is added at the end when missing. Comments and order stay.
std::string SetSettingInText(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);
// The text without that key's line (unchanged when it is not there).
std::string RemoveSettingFromText(std::string_view text, std::string_view section, std::string_view key);
// The text without the section: its bracket line and every line up to the next section.
std::string RemoveSectionFromText(std::string_view text, std::string_view section);

}  // namespace zun
