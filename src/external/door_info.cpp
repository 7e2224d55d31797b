// DORINFO1.DEF: the caller's particulars for a door, in its fixed 12 lines.
#include <string>
#include <vector>

#include "external/external.h"
#include "node/node.h"
#include "shared/text.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kLastNameMax = 20;

}  // namespace

NameParts SplitName(const std::string& name) {
  size_t blank = name.find(' ');
  if (blank == std::string::npos) return {"", Cut(name, kLastNameMax)};
  return {name.substr(0, blank), Cut(name.substr(blank + 1), kLastNameMax)};
}

std::vector<std::string> DoorInfoLines() {
  NameParts caller = SplitName(CurrentUser.Name);
  // The board's own names where the configuration has them; the fixed words else.
  std::string system = TrimRight(NodeConfig.SystemName);
  std::string sysop_name = TrimRight(NodeConfig.SysopName);
  NameParts sysop = sysop_name.empty() ? NameParts{"SYSOPS", "NAME"} : SplitName(sysop_name);
  return {
      system.empty() ? "UNKNOWN" : system,
      sysop.first,
      sysop.last,
      LocalSession ? "COM0" : "COM" + std::to_string(NodeConfig.ComPort),
      (LocalSession ? std::string("0") : SpeedText) + " BAUD,N,8,1",
      "0",
      caller.first,
      caller.last,
      CurrentUser.From,
      LocalSession ? "1" : "0",
      std::to_string(CurrentUser.SecLevel),
      std::to_string(CurrentUser.TimeLeft),
  };
}

}  // namespace zun
