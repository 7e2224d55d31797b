// DORINFO1.DEF: the caller's particulars for a door, in its fixed 12 lines.
#include <string>
#include <vector>

#include "external/external.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "shared/text.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kLastNameMax = 20;

}  // namespace

std::vector<std::string> DoorInfoLines() {
  const std::string& name = CurrentUser.Name;
  size_t blank = name.find(' ');
  std::string first = blank == std::string::npos ? "" : name.substr(0, blank);
  std::string last = Cut(blank == std::string::npos ? name : name.substr(blank + 1), kLastNameMax);
  return {
      "UNKNOWN",
      "SYSOPS",
      "NAME",
      LocalSession ? "COM0" : "COM" + std::to_string(NodeConfig.ComPort),
      (LocalSession ? std::string("0") : SpeedText) + " BAUD,N,8,1",
      "0",
      first,
      last,
      CurrentUser.From,
      LocalSession ? "1" : "0",
      std::to_string(CurrentUser.SecLevel),
      std::to_string(CurrentUser.TimeLeft),
  };
}

void WriteDoorInfo() { WriteTextLines("DORINFO1.DEF", DoorInfoLines()); }

}  // namespace zun
