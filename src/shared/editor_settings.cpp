#include "shared/editor_settings.h"

namespace zun {

bool ReadEditorSettings(const Settings& settings, EditorSettings& out, std::string& error) {
  out = EditorSettings{};
  const SettingsSection* section = FindSection(settings, "editor");
  if (!section) return true;
  for (const Setting& s : section->settings) {
    if (FindSetting(*section, "full_screen") != &s) {
      error = SettingError(settings, s.line, "unknown key \"" + s.key + "\" in [editor] (full_screen)");
      return false;
    }
    if (!SettingYesNo(settings, s, out.full_screen, error)) return false;
  }
  return true;
}

}  // namespace zun
