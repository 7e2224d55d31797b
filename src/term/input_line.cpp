// InputLine: one line typed by the caller and the sysop together.
#include <string>

#include "node/node.h"
#include "pc/idle.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/input_internal.h"
#include "term/term.h"

namespace zun {

bool EchoInput = true;
bool AtMenuPrompt = false;
bool WordWrap = false;
std::string WrapCarry;

namespace {

std::string typed_line;

void DiscardCallerBytes() {
  uint8_t byte = 0;
  while (ComCharReady() && ComGetChar(&byte)) {
  }
}

// Shows the prompt and reads until the line ends. False when the caller's parity
// was detected and the line must begin again at its prompt.
bool ReadTypedLine(const std::string& prompt) {
  if (!prompt.empty()) SendText(prompt + " " + WrapCarry);
  typed_line = Cut(WrapCarry, kInputLineMax);
  if (LocalSession) DiscardCallerBytes();

  for (;;) {
    CheckCarrier();
    CallerInput caller = TakeCallerByte();
    if (caller == CallerInput::kLineEnded) return true;
    if (caller == CallerInput::kStartOver) return false;

    LocalInput local = LocalInput::kNone;
    if (caller != CallerInput::kBackspaced) {
      local = TakeLocalKey();
      if (local == LocalInput::kLineEnded) return true;
    }

    if (local == LocalInput::kNone || local == LocalInput::kCharacter) {
      CheckTimeLeft();
      WrapCarry.clear();
      if (WrapTypedLine()) return true;
    }

    // Nothing came from either side: sleep until a key, a byte, a line change or the
    // next second, so a caller thinking costs no CPU.
    if (caller == CallerInput::kNone && local == LocalInput::kNone)
      IdleWait(MsToNextSecond());
  }
}

}  // namespace

std::string& TypedLine() { return typed_line; }

std::string InputLine(const std::string& prompt) {
  MarkActivity();
  std::string shown = Cut(prompt, kInputLineMax);
  while (!ReadTypedLine(shown)) {
  }
  WordWrap = false;
  std::string line = typed_line;
  CheckVersionWord(line);
  return line;
}

}  // namespace zun
