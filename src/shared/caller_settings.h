#pragma once
// A caller's settings beyond ZUN.USR (offline-mail choices, the editor, an unfinished
// message): USERS/<record>.INI in the board directory, owner-only, gone with the caller.
// ZUN.USR's layout stays as it is.

#include <string>
#include <string_view>

#include "shared/board_settings.h"

namespace zun {

std::string CallerSettingsPath(const std::string& board_dir, int record);
// A caller with no file yet has empty settings.
bool LoadCallerSettings(const std::string& board_dir, int record, Settings& out, std::string& error);
bool SetCallerSetting(const std::string& board_dir, int record, std::string_view section, std::string_view key,
                      std::string_view value, std::string& error);
bool RemoveCallerSetting(const std::string& board_dir, int record, std::string_view section, std::string_view key,
                         std::string& error);
// When a record is emptied or given to a new caller.
bool RemoveCallerSettings(const std::string& board_dir, int record, std::string& error);

}  // namespace zun
