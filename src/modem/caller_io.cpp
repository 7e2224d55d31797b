// A caller's connection, whatever its kind: its bytes through the character set to
// the modem and back, saying goodbye gracefully, noticing the caller has gone, and
// logging the end of the call.
#include <algorithm>

#include "modem/daemon.h"

namespace zun {

namespace {

// How long a caller being let go may take to read our last words.
constexpr int64_t kLingerMs = 3000;

void CloseCaller(Daemon& daemon, Caller& caller, int64_t now_ms) {
  LogCallEnd(daemon.call_log, caller.link->info, caller.record, caller.cause, now_ms);
  if (caller.counted) ReleaseAddress(daemon.limits, caller.link->info.address);
  caller.counted = false;
  caller.link.reset();
  caller.done = true;
}

}  // namespace

void SendToCaller(Caller& caller, const std::string& bytes) {
  caller.link->Send(bytes);
  FlushCaller(caller);
}

void FlushCaller(Caller& caller) {
  if (caller.broken || !caller.link) return;
  size_t before = caller.link->Backlog();
  if (!caller.link->Flush()) {
    caller.broken = true;
    return;
  }
  size_t after = caller.link->Backlog();
  if (before > after) caller.record.bytes_out += before - after;
}

void StartClosing(Caller& caller, int64_t now_ms) {
  caller.closing = true;
  caller.close_by_ms = now_ms + kLingerMs;
  if (caller.link) caller.link->CloseAfterFlush();
  FlushCaller(caller);
}

bool CallerWantsInput(const Daemon& daemon, const Caller& caller) {
  if (caller.line < 0) return false;
  const Line& line = *daemon.lines[size_t(caller.line)];
  return ModemTakesCallerData(line.modem) && line.client_fd >= 0 &&
         UartBacklog(line) < kBacklogBytes;
}

void CallerGone(Daemon& daemon, Caller& caller, int64_t now_ms) {
  if (caller.done) return;
  if (caller.line >= 0) {
    Line& line = *daemon.lines[size_t(caller.line)];
    if (caller.broken && caller.cause == HangUpCause::CallerLeft) caller.cause = HangUpCause::CarrierLost;
    line.caller = nullptr;
    line.caller_pace.pending.clear();
    caller.line = -1;
    ModemCallerGone(line.modem, now_ms);
    PumpLine(line);
    FlushLineClient(line);
  }
  CloseCaller(daemon, caller, now_ms);
}

void ServiceCaller(Daemon& daemon, Caller& caller, short revents, int64_t now_ms) {
  if (caller.done) return;
  bool want = CallerWantsInput(daemon, caller);
  std::string data;
  CallerLink& link = *caller.link;
  size_t before = link.Backlog();
  bool alive = link.Service(revents, want, data);
  size_t after = link.Backlog();
  if (before > after) caller.record.bytes_out += before - after;
  if (!link.note.empty()) {
    // A library's message may quote what the client sent: only printable bytes go on.
    for (char& ch : link.note)
      if (static_cast<unsigned char>(ch) < ' ' || static_cast<unsigned char>(ch) > '~') ch = '?';
    LogLine(link.info.address + ":" + std::to_string(link.info.port) + ": " + link.note);
    link.note.clear();
  }
  caller.record.bytes_in += data.size();
  if (!alive) {
    CallerGone(daemon, caller, now_ms);
    return;
  }
  if (caller.closing) return;
  if (!caller.rang && link.Ready()) RingHuntGroup(daemon, caller, now_ms);
  if (link.info.terminal_known) ResolveCharset(caller.charset, link.info.terminal);
  if (caller.line >= 0 && !data.empty()) {
    Line& line = *daemon.lines[size_t(caller.line)];
    std::string to_node;
    ResolveCharset(caller.charset, link.info.terminal);
    TranslateFromCaller(caller.charset, data.data(), data.size(), to_node);
    ModemCallerData(line.modem, to_node, now_ms);
    PumpLine(line);
    FlushLineClient(line);
  }
  FlushCaller(caller);
}

void RemoveDoneCallers(Daemon& daemon) {
  auto& v = daemon.callers;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& c) { return c->done; }), v.end());
}

}  // namespace zun
