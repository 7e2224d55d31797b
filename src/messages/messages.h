// What the message bases offer to the rest of the node.
#pragma once
#include <string>

namespace zun {

// The name of the caller's current message base, as shown by prompts (macro B).
extern std::string CurrentBaseName;

}  // namespace zun
