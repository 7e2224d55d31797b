#pragma once
// The board's own name and its BBS id (the offline-mail packet's name), from [board].

#include <string>

#include "shared/board_settings.h"

namespace zun {

struct BoardIdentity {
  std::string name;    // "" when not set: the caller then uses the configuration's name
  std::string bbs_id;  // 1 to 8 letters or digits, upper case; "ZUN" when not set
};

bool ReadBoardIdentity(const Settings& settings, BoardIdentity& out, std::string& error);

}  // namespace zun
