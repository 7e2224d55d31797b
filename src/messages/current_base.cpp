#include "messages/messages.h"

namespace zun {

std::string CurrentBaseName;

}  // namespace zun
