#include "node/current_user.h"

namespace zun {

UserRecord CurrentUser;
int16_t UserNumber = 0;
int16_t NamedUserNumber = 0;
bool FrontEndMode = false;

char TerminalType() {
  return CurrentUser.Option2.empty() ? kNoTerminalType : CurrentUser.Option2[0];
}

void SetTerminalType(char type) {
  if (CurrentUser.Option2.empty())
    CurrentUser.Option2 = std::string(1, type);
  else
    CurrentUser.Option2[0] = type;
}

}  // namespace zun
