#include "shared/caller_settings.h"

#include <filesystem>
#include <system_error>

#include "shared/settings_file.h"

namespace zun {

namespace fs = std::filesystem;

namespace {

// The folder is made on first use; an existing board needs nothing new until then.
bool EnsureFolder(const std::string& board_dir, std::string& error) {
  fs::path folder = fs::path(board_dir) / "USERS";
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (!ec) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) error = "USERS: cannot be made (" + ec.message() + ")";
  return !ec;
}

template <typename Edit>
bool EditCallerSettings(const std::string& board_dir, int record, std::string& error, Edit edit) {
  if (record < 1) {
    error = "no caller record";
    return false;
  }
  std::string path = CallerSettingsPath(board_dir, record);
  std::string text;
  Settings check;
  if (!EnsureFolder(board_dir, error) || !ReadSettingsText(path, text, error)) return false;
  std::string changed = edit(text);
  // Never write a file that its own reader would refuse.
  if (!ParseSettings(changed, fs::path(path).filename().string(), check, error)) return false;
  return SaveSettingsText(path, changed, error);
}

}  // namespace

std::string CallerSettingsPath(const std::string& board_dir, int record) {
  return (fs::path(board_dir) / "USERS" / (std::to_string(record) + ".INI")).string();
}

bool LoadCallerSettings(const std::string& board_dir, int record, Settings& out, std::string& error) {
  return LoadSettingsFile(CallerSettingsPath(board_dir, record), out, error);
}

bool SetCallerSetting(const std::string& board_dir, int record, std::string_view section, std::string_view key,
                      std::string_view value, std::string& error) {
  if (value.find('\n') != std::string_view::npos || value.find('\r') != std::string_view::npos) {
    error = "a setting's value is one line";
    return false;
  }
  return EditCallerSettings(board_dir, record, error,
                            [&](const std::string& text) { return SetSettingInText(text, section, key, value); });
}

bool RemoveCallerSetting(const std::string& board_dir, int record, std::string_view section, std::string_view key,
                         std::string& error) {
  return EditCallerSettings(board_dir, record, error,
                            [&](const std::string& text) { return RemoveSettingFromText(text, section, key); });
}

bool RemoveCallerSettings(const std::string& board_dir, int record, std::string& error) {
  std::error_code ec;
  fs::remove(CallerSettingsPath(board_dir, record), ec);
  if (ec) error = CallerSettingsPath(board_dir, record) + ": " + ec.message();
  return !ec;
}

}  // namespace zun
