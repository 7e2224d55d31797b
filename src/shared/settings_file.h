#pragma once
// BOARD.INI and the per-caller files on disk: read whole, written as a new file renamed
// over the old, owner-only, since they may hold network passwords and a caller's draft.

#include <string>
#include <string_view>

#include "shared/board_settings.h"

namespace zun {

inline constexpr const char* kBoardSettingsFile = "BOARD.INI";

// A missing file gives empty settings and true: every setting has its default.
bool LoadSettingsFile(const std::string& host_path, Settings& out, std::string& error);
// The file's text, or "" when it is missing; false only when it exists and cannot be read.
bool ReadSettingsText(const std::string& host_path, std::string& text, std::string& error);
// Nothing changes on disk unless the whole new text was written.
bool SaveSettingsText(const std::string& host_path, std::string_view text, std::string& error);

}  // namespace zun
