// One short line per configuration field for the sysop's text form: what the field is,
// its unit or allowed values. zuncnf dump writes it above the field as a "#" comment.
#pragma once
#include <string>

namespace zun {

// The comment for a field by its name ("EventTime" for every element); empty for
// the unused ranges and for a name it does not know.
std::string ConfigFieldComment(const std::string& name);

}  // namespace zun
