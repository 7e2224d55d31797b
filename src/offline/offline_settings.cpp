// Offline mail's settings: BOARD.INI [qwk] (the sysop's limits and texts) with the BBS id
// of [board], and the caller's own [qwk] section of USERS/<record>.INI.
#include <cstdio>
#include <sstream>

#include "offline/offline_internal.h"
#include "pc/dosfs.h"
#include "shared/board_identity.h"
#include "shared/caller_settings.h"
#include "shared/settings_file.h"
#include "shared/text.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr const char* kSection = "qwk";
constexpr size_t kPostedKept = 200;  // replies remembered, so the same packet posts once

std::string BoardDirectory() { return HostPath("C:\\"); }

bool LoadBoardSettings(Settings& settings, std::string& error) {
  return LoadSettingsFile(BoardDirectory() + "/" + kBoardSettingsFile, settings, error);
}

bool NumberSetting(const Settings& settings, const SettingsSection& section, const char* key, long min, long max,
                   long& out, std::string& error) {
  const Setting* setting = FindSetting(section, key);
  return !setting || SettingNumber(settings, *setting, min, max, out, error);
}

// A file of the text directory named by the sysop: a plain name, or nothing.
bool FileSetting(const Settings& settings, const SettingsSection& section, const char* key, std::string& out,
                 std::string& error) {
  const Setting* setting = FindSetting(section, key);
  if (!setting) return true;
  if (!setting->value.empty() && setting->value.find_first_of("\\/:") != std::string::npos) {
    error = SettingError(settings, setting->line, std::string(key) + " names a file of the text directory, without a path");
    return false;
  }
  out = setting->value;
  return true;
}

}  // namespace

bool ReadQwkBoardSettings(QwkBoardSettings& out, std::string& error) {
  out = QwkBoardSettings{};
  Settings settings;
  if (!LoadBoardSettings(settings, error)) return false;
  const SettingsSection* section = FindSection(settings, kSection);
  if (!section) return true;
  return NumberSetting(settings, *section, "max_per_base", 1, 10000, out.MaxPerBase, error) &&
         NumberSetting(settings, *section, "max_total", 1, 60000, out.MaxTotal, error) &&
         NumberSetting(settings, *section, "max_reply_kb", 16, 65536, out.MaxReplyKB, error) &&
         FileSetting(settings, *section, "welcome", out.WelcomeFile, error) &&
         FileSetting(settings, *section, "news", out.NewsFile, error) &&
         FileSetting(settings, *section, "goodbye", out.GoodbyeFile, error);
}

bool ReadIdentity(std::string& bbs_id, std::string& board_name, std::string& error) {
  Settings settings;
  BoardIdentity identity;
  if (!LoadBoardSettings(settings, error) || !ReadBoardIdentity(settings, identity, error)) return false;
  bbs_id = identity.bbs_id;
  board_name = identity.name;
  return true;
}

bool ReadQwkCallerSettings(QwkCallerSettings& out, std::string& error) {
  out = QwkCallerSettings{};
  Settings settings;
  if (!LoadCallerSettings(BoardDirectory(), UserNumber, settings, error)) return false;
  const SettingsSection* section = FindSection(settings, kSection);
  if (!section) return true;
  if (const Setting* bases = FindSetting(*section, "bases")) {
    std::istringstream words(bases->value);
    for (std::string word; words >> word;) {
      bool ok = false;
      long base = ParseDecimal(word, &ok);
      if (!ok || base < 0 || base > 65535) {
        error = SettingError(settings, bases->line, "bases holds base numbers 0 to 65535, separated by blanks");
        return false;
      }
      out.Bases.push_back(int32_t(base));
    }
  }
  if (!NumberSetting(settings, *section, "per_base", 0, 60000, out.PerBase, error) ||
      !NumberSetting(settings, *section, "total", 0, 60000, out.Total, error))
    return false;
  if (const Setting* posted = FindSetting(*section, "posted")) {
    std::istringstream words(posted->value);
    for (std::string word; words >> word;) {
      // A digest that does not read only means that reply could post again.
      if (word.size() == 16 && word.find_first_not_of("0123456789abcdef") == std::string::npos)
        out.Posted.push_back(std::stoull(word, nullptr, 16));
    }
  }
  return true;
}

bool SaveQwkChoices(const QwkCallerSettings& choices, std::string& error) {
  std::string bases;
  for (int32_t base : choices.Bases) bases += (bases.empty() ? "" : " ") + std::to_string(base);
  return SetCallerSetting(BoardDirectory(), UserNumber, kSection, "bases", bases, error) &&
         SetCallerSetting(BoardDirectory(), UserNumber, kSection, "per_base", std::to_string(choices.PerBase), error) &&
         SetCallerSetting(BoardDirectory(), UserNumber, kSection, "total", std::to_string(choices.Total), error);
}

bool SavePostedDigests(std::vector<uint64_t> posted, std::string& error) {
  if (posted.size() > kPostedKept) posted.erase(posted.begin(), posted.end() - long(kPostedKept));
  std::string text;
  for (uint64_t digest : posted) {
    char word[24];
    std::snprintf(word, sizeof word, "%s%016llx", text.empty() ? "" : " ", static_cast<unsigned long long>(digest));
    text += word;
  }
  return SetCallerSetting(BoardDirectory(), UserNumber, kSection, "posted", text, error);
}

}  // namespace zun
