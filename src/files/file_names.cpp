// The check of file names a caller types for a download or an upload.
#include <string>

#include "files/files.h"

namespace zun {
namespace {

constexpr size_t kMaxBaseName = 8;
constexpr size_t kMaxExtension = 3;

// Letters, digits and DOS's other name characters, less those a command line gives a
// meaning (< > | " % & + = ; , [ ] * ? and the blank).
bool IsNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  static const std::string kOthers = "!#$'()-@^_`{}~";
  return kOthers.find(c) != std::string::npos;
}

bool IsNamePart(const std::string& part, size_t max) {
  if (part.empty() || part.size() > max) return false;
  for (char c : part)
    if (!IsNameCharacter(c)) return false;
  return true;
}

}  // namespace

bool IsPlainDosFileName(const std::string& name) {
  size_t dot = name.find('.');
  if (dot == std::string::npos) return IsNamePart(name, kMaxBaseName);
  return IsNamePart(name.substr(0, dot), kMaxBaseName) && IsNamePart(name.substr(dot + 1), kMaxExtension);
}

}  // namespace zun
