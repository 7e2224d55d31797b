#include "tools/board_ini.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "offline/offline.h"
#include "shared/board_identity.h"
#include "shared/board_settings.h"
#include "shared/editor_settings.h"
#include "shared/settings_file.h"
#include "tools/ftn/ftn_config.h"

namespace zun {
namespace {

// Offline mail reads BOARD.INI from the board's drive C: itself; it is shown the new
// text there, in a scratch directory, before the real file changes.
bool CheckQwkSection(const std::string& text, std::string& error) {
  char scratch[] = "/tmp/zuncnf-board-XXXXXX";
  if (!mkdtemp(scratch)) {
    error = "cannot make a scratch directory to check [qwk]";
    return false;
  }
  std::string file = std::string(scratch) + "/" + kBoardSettingsFile;
  const char* before = getenv("ZUN_DRIVE_C");
  std::string saved = before ? before : "";
  bool ok = SaveSettingsText(file, text, error);
  if (ok) {
    setenv("ZUN_DRIVE_C", scratch, 1);
    QwkBoardSettings qwk;
    ok = ReadQwkBoardSettings(qwk, error);
    if (before) setenv("ZUN_DRIVE_C", saved.c_str(), 1);
    else unsetenv("ZUN_DRIVE_C");
  }
  std::remove(file.c_str());
  rmdir(scratch);
  return ok;
}

}  // namespace

bool CheckBoardSettingsText(const std::string& text, std::string& error) {
  Settings settings;
  if (!ParseSettings(text, kBoardSettingsFile, settings, error)) return false;
  BoardIdentity identity;
  if (!ReadBoardIdentity(settings, identity, error)) return false;
  EditorSettings editor;
  if (!ReadEditorSettings(settings, editor, error)) return false;
  bool networks = false;
  for (const char* kind : {"ftn", "uplink", "area"}) networks = networks || !SectionsOfKind(settings, kind).empty();
  FtnConfig ftn;
  if (networks && !ReadFtnConfig(settings, ftn, error)) return false;
  return !FindSection(settings, "qwk") || CheckQwkSection(text, error);
}

bool GetBoardSetting(const std::string& path, const std::string& section, const std::string& key,
                     std::string& value, std::string& error) {
  Settings settings;
  if (!LoadSettingsFile(path, settings, error)) return false;
  const SettingsSection* found = FindSection(settings, section);
  if (!found) {
    error = std::string(kBoardSettingsFile) + " has no section [" + section + "]";
    return false;
  }
  const Setting* setting = FindSetting(*found, key);
  if (!setting) {
    error = std::string(kBoardSettingsFile) + " has no " + key + " in [" + section + "]";
    return false;
  }
  value = setting->value;
  return true;
}

bool SetBoardSetting(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value, std::string& error) {
  if (section.empty() || section.find_first_of("[]\r\n") != std::string::npos ||
      key.empty() || key.find_first_of("=[]#;\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
    error = "a section, a key and a value of one line each, without brackets (and no = in the key)";
    return false;
  }
  std::string text;
  if (!ReadSettingsText(path, text, error)) return false;
  std::string changed = SetSettingInText(text, section, key, value);
  if (!CheckBoardSettingsText(changed, error)) return false;
  return SaveSettingsText(path, changed, error);
}

}  // namespace zun
