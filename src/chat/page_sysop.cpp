// PageSysop (menu code 13): the paging hours, the caller's confirmation, and the page
// that rings at the console until the sysop answers, the caller types or it runs out.
#include <string>

#include "chat/chat.h"
#include "chat/chat_internal.h"
#include "node/node.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/printer.h"
#include "pc/speaker.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/term.h"

namespace zun {
namespace {

enum class PageEnd { kSysopKey, kCallerTyped, kNoAnswer };

bool CallerTyped() { return !LocalSession && ComCharReady(); }

void PlayPageSound() {
  const auto& s = NodeConfig.PageSound;
  SweepTone(s[0], s[1], s[2], s[3], s[4], s[5]);
}

// The page cycles, each checking the console before and after its sound and pause.
PageEnd RingForSysop() {
  for (int cycle = 0; cycle < NodeConfig.PageRepeats; ++cycle) {
    if (KeyPressed()) return PageEnd::kSysopKey;
    // The caller's byte stays in the queue for the next input.
    if (CallerTyped()) return PageEnd::kCallerTyped;
    if (NodeState.AlarmToggle &&
        WithinStrictHours(MinuteOfDay(), NodeConfig.AlarmStart, NodeConfig.AlarmEnd))
      PlayPageSound();
    if (KeyPressed()) return PageEnd::kSysopKey;
    DelayMs(NodeConfig.PagePause);
    if (KeyPressed()) return PageEnd::kSysopKey;
    if (NodeState.PrinterToggle) PrinterWrite("\a");
    SendText(".");
  }
  return PageEnd::kNoAnswer;
}

void SendCutShort() { SendText("\r\n" + GetPrompt(kPageCutShortPrompt) + "\r\n"); }

}  // namespace

bool WithinStrictHours(int minute_of_day, const std::string& start, const std::string& end) {
  return minute_of_day > HourMinute(start) && minute_of_day < HourMinute(end);
}

bool PageSysop() {
  SendLine("");
  if (!NodeState.AvailableToggle ||
      !WithinStrictHours(MinuteOfDay(), NodeConfig.ChatStart, NodeConfig.ChatEnd)) {
    SendText(GetPrompt(kSysopAwayPrompt) + "\r\n");
    return false;
  }
  if (UpperStr(InputLine(GetPrompt(kPageQuestionPrompt))) != "Y") return false;

  SendLine("");
  WriteLocal("SYSOP: Press any key enter chat, ESC to abort page.\r\n");
  SendText(GetPrompt(kPagingPrompt));
  switch (RingForSysop()) {
    case PageEnd::kCallerTyped:
      LogLine("Sysop page aborted by user.");
      SendCutShort();
      return false;
    case PageEnd::kNoAnswer:
      LogLine("Sysop page to no avail at " + TimeStr());
      SendText("\r\n" + GetPrompt(kNoAnswerPrompt) + "\r\n");
      return false;
    case PageEnd::kSysopKey:
      break;
  }
  if (ReadConsoleKey() == kKeyEsc) {
    SendCutShort();
    return false;
  }
  SendLine("");
  LogLine("Sysop chat engaged due to page.");
  SysopChat();
  SetChatEndedMarker(false);
  return true;
}

}  // namespace zun
