// TypeTextFile and PauseForKey: a file shown in one stream through the ANSI-capable
// console, and the pause that waits for a key from either side.
#include <string>

#include "node/node.h"
#include "pc/ansi_console.h"
#include "pc/dosfs.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/output_internal.h"
#include "term/prompt_numbers.h"
#include "term/term.h"

namespace zun {
namespace {

constexpr size_t kMaxTypedLine = 79;
// How often the carrier message repeats while a remote caller is gone.
constexpr int kCarrierMessageMs = 1000;

}  // namespace

void TypeTextFile(const std::string& path) {
  MarkActivity();
  DosTextReader reader;
  if (!OpenText(reader, path)) return;  // like a missing text file: nothing shown
  std::string line;
  while (ReadTextLine(reader, line)) {
    MarkActivity();
    line = Cut(line, kMaxTypedLine);
    DosConsoleWrite(line);
    WriteLocal("\r\n");
    if (!LocalSession) ComSendString(line + "\r\n");
    if (!CheckCarrier()) break;
  }
  CloseText(reader);
  // The ANSI drawing may have gone over the status lines.
  RefreshStatusLines();
}

int WaitForAnswer() {
  for (;;) {
    // A caller waiting here is idle like one at a prompt: every caller passes a pause
    // after login, so an idle one could otherwise hold the node for ever.
    CheckTimeLeft();
    if (KeyPressed()) break;
    if (!LocalSession && ComCharReady()) break;
    if (!LocalSession && !ComCarrier()) {
      WriteLocal("\r\n\r\n* Carrier Dropped\r\n");
      // With the console's input gone for good no sysop key can come: leave the
      // ending to the carrier check of the next output.
      if (KeyboardInputEnded()) break;
    }
    IdleWait(kCarrierMessageMs);
  }
  int answer = 0;
  if (KeyPressed()) {
    int key = ReadConsoleKey();
    answer = key < 256 ? key : 0;
  }
  if (!LocalSession) {
    uint8_t byte;
    while (ComGetChar(&byte)) answer = byte;
  }
  return answer;
}

void PauseForKey() {
  FlushKeys();
  std::string prompt = GetPrompt(kPausePrompt);
  SendText(prompt);
  WaitForAnswer();
  SendText("\r" + Blanks(int(prompt.size())) + "\r");
}

}  // namespace zun
