// The hunt group: a caller whose link is ready rings the first line, in the order
// given, whose modem would take a call and that has a UART on it; when none would,
// the caller hears the lines are busy and is let go.
#include "modem/daemon.h"
#include "shared/trace.h"

namespace zun {

namespace {

constexpr char kBusyText[] = "\r\nAll lines are busy. Please call again later.\r\n";

// Why a line cannot take a new caller, for the trace; empty when it can.
std::string WhyNotFree(const Line& line) {
  if (line.caller >= 0) return "has a caller";
  if (line.client_fd < 0) return "no UART";
  if (!ModemCanTakeCall(line.modem)) return "modem busy or DTR low";
  if (line.unanswered) return "its last call rang out unanswered";
  return "";
}

// The first line that would take the call. A line that let the last call ring out
// unanswered is passed over (its node is stopped or hung) until the node shows life.
int FreeLine(const Daemon& daemon) {
  for (size_t i = 0; i < daemon.lines.size(); ++i) {
    const Line& line = *daemon.lines[i];
    if (line.caller < 0 && line.client_fd >= 0 && ModemCanTakeCall(line.modem) && !line.unanswered) return int(i);
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, "line " + line.option.path + " skipped: " + WhyNotFree(line));
  }
  return -1;
}

}  // namespace

void RingHuntGroup(Daemon& daemon, Caller& caller, int64_t now_ms) {
  if (caller.stage != CallerStage::kWaiting) return;
  int index = FreeLine(daemon);
  if (index < 0) {
    if (Tracing(kTraceHunt)) Trace(kTraceHunt, caller.link->info.address + ": busy, no line free");
    LogCallEvent(daemon.call_log, caller.link->info, "busy: all lines busy");
    caller.link->Send(kBusyText);
    StartClosing(daemon, caller, HangUpCause::kBusy, now_ms);
    return;
  }
  Line& line = *daemon.lines[size_t(index)];
  if (Tracing(kTraceHunt)) Trace(kTraceHunt, caller.link->info.address + ": rings line " + line.option.path);
  LogCallEvent(daemon.call_log, caller.link->info, "rings line " + line.option.path);
  caller.record.line = line.option.path;
  caller.stage = CallerStage::kOnLine;
  caller.line = index;
  caller.charset.suspended = line.transfer;
  line.caller = caller.slot;
  line.caller_pace.pending.clear();
  ModemIncomingCall(line.modem, now_ms);
  PumpLine(daemon, line);
  FlushLineClient(line);
  FlushCaller(caller);
}

}  // namespace zun
