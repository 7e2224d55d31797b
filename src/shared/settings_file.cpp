#include "shared/settings_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zun {

namespace fs = std::filesystem;

bool ReadSettingsText(const std::string& host_path, std::string& text, std::string& error) {
  text.clear();
  std::error_code ec;
  if (!fs::exists(host_path, ec)) return true;
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) {
    error = host_path + ": cannot be read";
    return false;
  }
  text = bytes.str();
  return true;
}

bool LoadSettingsFile(const std::string& host_path, Settings& out, std::string& error) {
  std::string text;
  if (!ReadSettingsText(host_path, text, error)) return false;
  return ParseSettings(text, fs::path(host_path).filename().string(), out, error);
}

bool SaveSettingsText(const std::string& host_path, std::string_view text, std::string& error) {
  fs::path path(host_path);
  fs::path temp = path;
  temp += ".new";
  std::error_code ec;
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // Owner-only while still empty, so no one else ever reads a password from it.
    if (out) fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (out && !ec) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      written = static_cast<bool>(out.flush());
    }
  }
  if (written) fs::rename(temp, path, ec);
  if (!written || ec) {
    fs::remove(temp, ec);
    error = host_path + ": cannot be written (disk full or no permission); nothing was changed";
    return false;
  }
  return true;
}

}  // namespace zun
