// InputLine's side of the sysop: one key from the local keyboard.
#include <string>

#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "term/input_internal.h"
#include "term/output_internal.h"
#include "term/sysop_keys.h"
#include "term/term.h"

namespace zun {
namespace {
SysopKeyResult (*sysop_keys)(int key) = nullptr;
}  // namespace

void SetSysopKeys(SysopKeyResult (*run_sysop_key)(int key)) { sysop_keys = run_sysop_key; }

SysopKeyResult TakeSysopKey(int key) { return sysop_keys ? sysop_keys(key) : SysopKeyResult::kNotSysopKey; }

LocalInput TakeLocalKey() {
  int key = ReadConsoleKey();
  if (key == 0) return LocalInput::kNone;
  MarkActivity();
  if (key >= 256) {
    switch (TakeSysopKey(key)) {
      case SysopKeyResult::kLineEnded:
        return LocalInput::kLineEnded;
      case SysopKeyResult::kHandled:
      case SysopKeyResult::kNotSysopKey:
        return LocalInput::kOtherKey;
    }
  }

  char ch = char(key == kKeyRubout ? '\b' : key);
  CheckCarrier();
  if (ch != '\r' && ch != '\b' && EchoInput) {
    DosConsoleWrite(std::string(1, ch));
    if (!LocalSession) ComPutChar(uint8_t(ch));
    // The sysop's echo may wrap onto the status line just as the caller's does.
    KeepCursorOffStatusLine();
  }

  std::string& line = TypedLine();
  if (ch == '\r') {
    if (!AtMenuPrompt && EchoInput) {
      WriteLocal("\r");
      if (!LocalSession) ComPutChar('\r');
      SendText("\n");
    }
    return LocalInput::kLineEnded;
  }
  if (ch == '\b') {
    if (!line.empty()) {
      if (EchoInput) SendText("\b \b");
      line.pop_back();
    }
    return LocalInput::kBackspaced;
  }
  if (line.size() < kInputLineMax) line += ch;
  return LocalInput::kCharacter;
}

}  // namespace zun
