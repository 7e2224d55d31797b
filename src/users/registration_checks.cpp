#include "users/registration_checks.h"

#include "shared/caller_text.h"
#include "shared/text.h"
#include "shared/user_record.h"

namespace zun {

namespace {

// The character at 1-based position n is c.
bool CharAt(const std::string& text, size_t n, char c) { return text.size() >= n && text[n - 1] == c; }

}  // namespace

bool NameHasBlank(const std::string& name) { return name.find(' ') != std::string::npos; }

bool NameHasControlCharacter(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  // A name is shown to every caller as it is: what the cleaning of caller text takes
  // out (the 8-bit introducers such as 9Bh, the CSI) is refused as ESC is.
  return CleanCallerText(name) != name;
}

std::string NormalisePlace(const std::string& place) {
  if (place.find(", ") != std::string::npos) return place;
  size_t comma = place.find(',');
  if (comma == std::string::npos) return place;
  std::string spaced = place;
  spaced.insert(comma + 1, 1, ' ');
  return Cut(spaced, kFromWidth);
}

bool PlaceAccepted(const std::string& place) { return place.find(", ") != std::string::npos; }

bool PhoneAccepted(const std::string& phone) {
  return CharAt(phone, 1, '(') && CharAt(phone, 5, ')') && CharAt(phone, 9, '-');
}

bool BirthDateAccepted(const std::string& date) { return CharAt(date, 3, '/') && CharAt(date, 6, '/'); }

}  // namespace zun
