#include "shared/board_identity.h"

#include <algorithm>
#include <cctype>

namespace zun {

bool ReadBoardIdentity(const Settings& settings, BoardIdentity& out, std::string& error) {
  out = BoardIdentity{"", "ZUN"};
  const SettingsSection* board = FindSection(settings, "board");
  if (!board) return true;
  for (const Setting& setting : board->settings) {
    if (FindSetting(*board, "name") == &setting) {
      bool printable = std::all_of(setting.value.begin(), setting.value.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 32 && c != 127; });
      if (!printable || setting.value.size() > 60) {
        error = SettingError(settings, setting.line, "name must be printable text of at most 60 characters");
        return false;
      }
      out.name = setting.value;
      continue;
    }
    std::string upper = setting.value;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
    bool id_key = FindSetting(*board, "bbs_id") == &setting;
    if (!id_key) {
      error = SettingError(settings, setting.line, "unknown key \"" + setting.key + "\" in [board] (name, bbs_id)");
      return false;
    }
    // The id names files in the caller's packet (ID.QWK, ID.REP, ID.MSG): DOS 8.3 rules.
    bool id_ok = !upper.empty() && upper.size() <= 8 &&
                 std::all_of(upper.begin(), upper.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (!id_ok) {
      error = SettingError(settings, setting.line, "bbs_id must be 1 to 8 letters or digits, not \"" + setting.value + "\"");
      return false;
    }
    out.bbs_id = upper;
  }
  return true;
}

}  // namespace zun
