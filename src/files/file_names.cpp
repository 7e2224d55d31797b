// The check of file names a caller types for a download or an upload.
#include <string>

#include "files/files.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr size_t kMaxBaseName = 8;
constexpr size_t kMaxExtension = 3;

// Letters, digits and DOS's other name characters, less those a command line or a
// shell gives a meaning (< > | " ' ` $ % & + = ; , [ ] * ? and the blank).
bool IsNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static const std::string kOthers = "!#()-@^_{}~";
  return kOthers.find(c) != std::string::npos;
}

// DOS opens these devices for any extension: NUL.ZIP is the null device too.
bool IsDeviceName(const std::string& base) {
  static const char* const kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "LPT1", "LPT2", "LPT3",
                                         "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
  std::string upper = UpperStr(base);
  for (const char* device : kDevices)
    if (upper == device) return true;
  return false;
}

std::string CharacterShown(char c) {
  if (c == ' ') return "a blank";
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character";
  return "\"" + std::string(1, c) + "\"";
}

}  // namespace

std::string FileNameRefusal(const std::string& name) {
  const std::string form = "A file name has 1 to 8 characters, then optionally a dot and 1 to 3 more.";
  if (name.find_first_of(":\\/") != std::string::npos) return "A file name may not name a drive or a directory.";
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  if (IsDeviceName(base)) return "\"" + UpperStr(base) + "\" is the name of a DOS device, not of a file.";
  for (char c : name)
    if (c != '.' && !IsNameCharacter(c)) return "A file name may not hold " + CharacterShown(c) + ".";
  if (!name.empty() && name[0] == '-') return "A file name may not begin with \"-\".";
  if (base.empty() || base.size() > kMaxBaseName) return form;
  if (dot == std::string::npos) return "";
  std::string extension = name.substr(dot + 1);
  if (extension.empty() || extension.size() > kMaxExtension || extension.find('.') != std::string::npos)
    return form;
  return "";
}

bool IsPlainDosFileName(const std::string& name) { return FileNameRefusal(name).empty(); }

}  // namespace zun
