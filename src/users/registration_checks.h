// The format rules of the new-user questionnaire, on answers already upper-cased and
// cut to their field's width.
#pragma once
#include <string>

namespace zun {

// A first and a last name need a blank between them.
bool NameHasBlank(const std::string& name);
// A control character in a name would break Users.Idx: a Ctrl-Z ends the file for
// every reader, so all callers registered after it would vanish from the index. The
// 8-bit introducers of terminal sequences (9Bh, the CSI) count as control characters.
bool NameHasControlCharacter(const std::string& name);
// "CRANSTON,RI" becomes "CRANSTON, RI" (a blank after the first comma when the place
// holds a comma but no ", "), kept to 40 characters; other places stay as they are.
std::string NormalisePlace(const std::string& place);
bool PlaceAccepted(const std::string& place);  // holds ", "
// "(xxx)xxx-xxxx": "(" at position 1, ")" at 5, "-" at 9.
bool PhoneAccepted(const std::string& phone);
// MM/DD/YY: "/" at positions 3 and 6.
bool BirthDateAccepted(const std::string& date);

}  // namespace zun
