#include "node/session.h"

namespace zun {

bool LocalSession = false;
bool SysopLogin = false;
int16_t ConnectSpeed = 0;
std::string SpeedText = "0";
int16_t SpeedFactor = 0;

void SetConnectSpeed(int16_t speed) {
  ConnectSpeed = speed;
  SpeedText = std::to_string(speed);
  SpeedFactor = int16_t(speed / 300);
}

}  // namespace zun
