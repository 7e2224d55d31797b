// The checks the login makes on what a caller types before the name is known, and the
// refusal of a caller whose time for today is used up.
#include <string>
#include <vector>

#include "node/node.h"
#include "pc/crt.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/login_internal.h"
#include "users/login_rules.h"
#include "users/users.h"

namespace zun {

const char* const kLogSeparator =
    "/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-+/*-";

namespace {

void WriteDosTextOrStop(const std::string& name, const std::vector<std::string>& lines) {
  if (!WriteTextLines(name, lines)) RuntimeError(kRuntimeErrorWriteFault);
}

// The line goes to the program started through NEXTDO<node>.BAT, so it is neither hung
// up nor given DTR low: EndNode keeps DTR on.
[[noreturn]] void RunInbat(int k) {
  std::string number = std::to_string(k);
  WriteDosTextOrStop("NEXTDO" + std::to_string(NodeNumber) + ".BAT",
                     {"ECHO OFF", "CLS", "ECHO Running INBAT" + number + "...", "INBAT" + number});
  LogLine(kLogSeparator);
  LogLine("INBAT" + number + " - Code Entered and Executed");
  CloseLog();
  std::string port = LocalSession ? "COM0" : "COM" + std::to_string(NodeConfig.ComPort);
  std::string speed = (LocalSession ? std::string("0") : SpeedText) + " BAUD,N,8,1";
  WriteDosTextOrStop("INBAT" + NodeSuffix + ".DAT", {port, speed});
  EndNode(0);
}

}  // namespace

void DiscardReceived() {
  uint8_t byte;
  while (ComCharReady()) ComGetChar(&byte);
}

void DrainUnlessLocal() {
  if (!LocalSession) ComDrainOutput();
}

void WriteLocalLine(const std::string& text) { CrtWriteLine(text); }

void CheckLogonSpeed() {
  if (int(SpeedFactor) * 300 >= int(NodeConfig.MinLogonSpeed)) return;
  LogLine("User logged off before login - Connection too slow.");
  ShowTextFile("300.TXT");
  ComDrainOutput();
  ComDrainOutput();
  HangUp();
  SaveNodeState();
  CloseLog();
  EndNode(1);
}

void CheckInbatCode(const std::string& typed) {
  const std::string* codes[] = {&NodeConfig.InbatCode1, &NodeConfig.InbatCode2,
                                &NodeConfig.InbatCode3, &NodeConfig.InbatCode4};
  std::string upper = UpperStr(typed);
  for (int k = 1; k <= 4; ++k) {
    const std::string& code = *codes[k - 1];
    if (!code.empty() && code == upper) RunInbat(k);
  }
}

void TimeUpAtLogin() {
  if (!IsToday(CurrentUser.LastCall)) {
    CurrentUser.TimeLeft = 10;
    return;
  }
  if (CurrentUser.TimeLeft > 0) return;
  LogLine("Login not completed due to expired time.");
  if (!FrontEndMode) {
    SendLine("");
    SendText(GetPrompt(kTimeExpiredPrompt));
  } else {
    SendText("TIMEUP TIMEUP TIMEUP\r\n");
  }
  ComDrainOutput();
  HangUp();
  SaveNodeState();
  CloseLog();
  ComDrainOutput();
  EndNode(0);
}

}  // namespace zun
