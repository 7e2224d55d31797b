// The read prompt's state, shared with message entry (read_prompt.h).
#include "messages/read_prompt.h"

namespace zun {

ReadPromptState ReadPrompt;

}  // namespace zun
