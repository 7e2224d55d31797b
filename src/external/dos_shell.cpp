// The sysop's DOS shell at the console while the caller waits on line. The serial
// driver stays installed, so the line stays up and the caller's keys wait in its queue.
#include <string>

#include "external/external.h"
#include "node/node.h"
#include "pc/clock.h"
#include "pc/crt.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

// The screen is cleared right after a failure message; it stays this long first, so
// the sysop can read it.
constexpr int kErrorShownMs = 3000;

void ToCaller(const std::string& text) {
  if (!LocalSession) ComSendString(text);
}

}  // namespace

void DosShell() {
  CrtWriteLine("");
  CrtWindow(1, 1, 25, 80);
  CrtClrScr();
  ToCaller("\r\n\r\n");
  CrtWriteLine("ZUN-PC DOS SHELL -- Type EXIT to resume BBS opertaions.");
  ToCaller("Sysop temporarily taking over system... Please wait.\r\n\r\n");
  LogLine("DOS shell entered locally");
  SaveUser();

  std::string directory = DosGetCurrentDirectory();
  CommandComResult result = RunCommandCom("", ChildIo{});
  bool shown = false;
  if (!DosSetCurrentDirectory(directory)) {
    // The node's files are there; without them it can only go on where it is.
    CrtWriteLine("Cannot return to " + directory);
    shown = true;
  }
  if (result.dos_error != 0) {
    CrtWriteLine("DOS ERROR #" + std::to_string(result.dos_error) + " WHILE EXECUTING SHELL");
    shown = true;
  }
  if (shown) DelayMs(kErrorShownMs);

  ToCaller("BBS now ready for your use. Thankyou for waiting.\r\n\r\n");
  LogLine("Returned from DOS shell");
  CrtClrScr();
  CrtWindow(1, 1, 23, 80);
  RefreshStatusLines();
}

}  // namespace zun
