#include "node/session.h"

#include "pc/clock.h"
#include "shared/text.h"

namespace zun {

bool LocalSession = false;
bool SysopLogin = false;
int16_t ConnectSpeed = 0;
std::string SpeedText = "0";
int16_t SpeedFactor = 0;
std::string CurrentBaseName;

void SetConnectSpeed(int16_t speed) {
  ConnectSpeed = speed;
  SpeedText = std::to_string(speed);
  SpeedFactor = int16_t(speed / 300);
}

std::string DateStr() {
  DosDateTime now = GetDosDateTime();
  return FormatDate(now.year, now.month, now.day);
}

std::string TimeStr() {
  DosDateTime now = GetDosDateTime();
  return FormatTime(now.hour, now.minute, now.second);
}

}  // namespace zun
