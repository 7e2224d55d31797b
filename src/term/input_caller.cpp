// InputLine's side of the caller: one byte from the line, echoed to both screens.
#include <cstdint>
#include <string>

#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "term/input_internal.h"
#include "term/output_internal.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr uint8_t kCancel = 0x18;      // Ctrl-X
constexpr uint8_t kVerticalTab = 0x0B; // Ctrl-K
constexpr uint8_t kBell = 0x07;
// CR with the parity bit of a terminal sending 7 data bits and even parity.
constexpr uint8_t kEvenParityReturn = 0x8D;

// The caller's terminal sends 7 data bits with even parity: the port is set to match.
void SwitchToSevenBitEvenParity() {
  if (!LocalSession) {
    int16_t speed = NodeConfig.LockSpeed ? NodeConfig.ModemSpeed : ConnectSpeed;
    ComSetLine(NodeConfig.ComPort, speed, 'E', 7, 1);
  }
  WriteLocal(" <-  E-7-1 Detected\r\n");
  ComSendString("\r\n");
}

}  // namespace

CallerInput TakeCallerByte() {
  if (LocalSession || NodeState.KeyboardLock || !ComCharReady()) return CallerInput::kNone;
  uint8_t byte = 0;
  if (!ComGetChar(&byte)) return CallerInput::kNone;
  CheckCarrier();
  if (byte == kCancel || byte == kVerticalTab || byte == kBell) return CallerInput::kTaken;
  MarkActivity();
  if (byte == kEvenParityReturn) {
    SwitchToSevenBitEvenParity();
    return CallerInput::kStartOver;
  }
  if (byte == kKeyRubout) byte = '\b';

  if (byte != '\r' && byte != '\b' && EchoInput) {
    ComPutChar(byte);
    DosConsoleWrite(std::string(1, char(byte)));
  }
  KeepCursorOffStatusLine();
  CheckCarrier();

  std::string& line = TypedLine();
  if (byte == '\r') {
    if (!AtMenuPrompt && EchoInput) {
      WriteLocal("\r\n");
      ComSendString("\r\n");
    }
    return CallerInput::kLineEnded;
  }
  if (byte == '\b') {
    if (line.empty()) return CallerInput::kTaken;
    CheckCarrier();
    if (EchoInput) {
      WriteLocal("\b \b");
      ComSendString("\b \b");
    }
    line.pop_back();
    return CallerInput::kBackspaced;
  }
  if (byte == '\n') return CallerInput::kLineEnded;
  // Characters beyond the line's length are echoed but not kept.
  if (line.size() < kInputLineMax) line += char(byte);
  return CallerInput::kTaken;
}

}  // namespace zun
