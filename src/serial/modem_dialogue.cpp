#include "serial/modem_dialogue.h"

#include "pc/idle.h"
#include "serial/serial.h"

namespace zun {
namespace {
constexpr size_t kModemLineMax = 80;
constexpr int kLineWaitMs = 100;  // IdleWait wakes sooner when a byte or the carrier comes
}  // namespace

void ModemCommand(const std::string& text, bool local_session) {
  ComSendString(text);
  if (!local_session) ComSendString("\r\n");
}

std::string ReadModemLine(bool local_only) {
  std::string line;
  if (local_only) return line;
  for (;;) {
    uint8_t byte;
    if (ComGetChar(&byte)) {
      if (byte == '\r') {
        line.push_back('\r');
        return line;
      }
      if (line.size() < kModemLineMax - 1) line.push_back(char(byte));
      continue;
    }
    if (!ComCarrier()) return "NO CARRIER\r";
    IdleWait(kLineWaitMs);
  }
}

}  // namespace zun
