// What each field of the node configuration may hold, beyond what its bytes can: a
// time that reads as a time, a colour that is one, a switch that is 0 or 1. zuncnf
// refuses a value that breaks its rule, with the rule in the message.
#pragma once
#include <string>

#include "node/config_fields.h"

namespace zun {

// True when element value (a text, or a number in decimal) suits the field; otherwise
// false with the rule it breaks ("must be HH:MM:SS (00:00:00 to 23:59:59) or empty").
bool CheckConfigValue(const ConfigField& field, const std::string& text, long number, std::string* rule);

}  // namespace zun
