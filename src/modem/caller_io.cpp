// A caller's connection, whatever its kind: its bytes through the character set to
// the modem and back, saying goodbye gracefully, its timers, and the one end of a call.
#include <algorithm>

#include "modem/caller_session.h"
#include "modem/daemon.h"

namespace zun {

namespace {

// How long a caller being let go may take to read our last words.
constexpr int64_t kLingerMs = 3000;

// The caller leaves its line without the modem being told (it hung up itself, or is
// about to be told by the caller's end).
void LeaveLine(Daemon& daemon, Caller& caller) {
  if (caller.line < 0) return;
  Line& line = *daemon.lines[size_t(caller.line)];
  line.caller = -1;
  line.caller_pace.pending.clear();
  line.uart_pace.pending.clear();  // the caller's bytes end with the call
  caller.line = -1;
}

// The caller's place in its address's limit (a refused one: its pending refusal) is
// given back, once.
void GiveBackAddress(Daemon& daemon, Caller& caller) {
  if (caller.address_given_back) return;
  caller.address_given_back = true;
  AddressLimits& limits = caller.limits ? *caller.limits : daemon.limits;
  if (caller.admitted) {
    ReleaseAddress(limits, caller.key);
  } else {
    RefusalEnded(limits, caller.key);
  }
}

// An automatic character set is chosen once the terminal type is known, or once the
// caller has had its time to say it: never from bytes that merely came first.
bool SettleCharset(Caller& caller, int64_t now_ms) {
  if (caller.charset.charset != Charset::kAuto) return false;
  const CallInfo& info = caller.link->info;
  if (!info.terminal_known && now_ms < caller.record.start_ms + kTerminalWaitMs) return false;
  ResolveCharset(caller.charset, info.terminal);
  return true;
}

// The node's words held while the character set was unknown go on now.
void ReleaseHeldOutput(Daemon& daemon, Caller& caller) {
  if (caller.line < 0) return;
  Line& line = *daemon.lines[size_t(caller.line)];
  PumpLine(daemon, line);
  FlushLineClient(line);
}

// When a caller that has not shown it is there is let go, or -1: a handshake gets the
// long wait, a telnet caller the short one to answer once it can, and a raw caller
// (which rang at once) the short one to say something after the board last spoke.
int64_t SilenceCutAt(const Daemon& daemon, Caller& caller, int64_t now_ms) {
  const CallerLink& link = *caller.link;
  if (caller.stage == CallerStage::kClosing) return -1;
  if (link.AwaitsPresence()) {
    if (caller.presence_from_ms < 0) caller.presence_from_ms = now_ms;
    return caller.presence_from_ms + daemon.presence_wait_ms;
  }
  if (!link.Ready()) return caller.record.start_ms + kNegotiationMs;
  if (caller.stage != CallerStage::kOnLine || !link.Unheard() || caller.record.answered_ms < 0) return -1;
  return std::max(caller.record.answered_ms, caller.board_said_ms) + daemon.presence_wait_ms;
}

}  // namespace

Caller& AddCaller(Daemon& daemon, std::unique_ptr<Caller> caller) {
  int slot;
  if (!daemon.free_slots.empty()) {
    slot = daemon.free_slots.back();
    daemon.free_slots.pop_back();
  } else {
    slot = int(daemon.callers.size());
    daemon.callers.emplace_back();
  }
  caller->slot = slot;
  daemon.callers[size_t(slot)] = std::move(caller);
  daemon.added_slots.push_back(slot);
  return *daemon.callers[size_t(slot)];
}

void RemoveEndedCallers(Daemon& daemon) {
  for (int slot : daemon.ended_slots) {
    daemon.callers[size_t(slot)].reset();
    daemon.free_slots.push_back(slot);
  }
  daemon.ended_slots.clear();
}

void SendToCaller(Caller& caller, const std::string& bytes) {
  caller.link->Send(bytes);
  FlushCaller(caller);
}

void FlushCaller(Caller& caller) {
  if (caller.stage == CallerStage::kLost || caller.stage == CallerStage::kEnded) return;
  size_t before = caller.link->Backlog();
  if (!caller.link->Flush()) {
    caller.stage = CallerStage::kLost;
    return;
  }
  size_t after = caller.link->Backlog();
  if (before > after) caller.record.bytes_out += before - after;
}

void StartClosing(Daemon& daemon, Caller& caller, HangUpCause cause, int64_t now_ms) {
  if (caller.stage == CallerStage::kLost || caller.stage == CallerStage::kEnded) return;
  caller.cause = cause;
  LeaveLine(daemon, caller);
  // A call the board ended (or that found the lines busy) is over: its last words need
  // not keep the caller from calling again. A refusal counts until it is closed, so a
  // flood of them stays unanswered.
  if (caller.admitted) GiveBackAddress(daemon, caller);
  caller.stage = CallerStage::kClosing;
  caller.close_by_ms = now_ms + kLingerMs;
  caller.link->CloseAfterFlush();
  FlushCaller(caller);
}

void EndCall(Daemon& daemon, Caller& caller, int64_t now_ms) {
  if (caller.stage == CallerStage::kEnded) return;
  if (caller.line >= 0) {
    Line& line = *daemon.lines[size_t(caller.line)];
    LeaveLine(daemon, caller);
    ModemCallerGone(line.modem, now_ms);
    PumpLine(daemon, line);
    FlushLineClient(line);
  }
  LogCallEnd(daemon.call_log, caller.link->info, caller.record, caller.cause, now_ms);
  GiveBackAddress(daemon, caller);
  int fd = caller.link->Fd();
  caller.link.reset();
  ConnectionClosed(daemon, fd);
  caller.stage = CallerStage::kEnded;
  daemon.ended_slots.push_back(caller.slot);
}

bool CallerWantsInput(const Daemon& daemon, const Caller& caller) {
  if (caller.stage != CallerStage::kOnLine || caller.charset.charset == Charset::kAuto) return false;
  const Line& line = *daemon.lines[size_t(caller.line)];
  return ModemTakesCallerData(line.modem) && line.client_fd >= 0 && !UartBackedUp(line);
}

int64_t CallerHousekeeping(Daemon& daemon, Caller& caller, int64_t now_ms) {
  if (caller.stage == CallerStage::kEnded) return -1;
  FlushCaller(caller);
  // A link may get ready while flushing (a TLS handshake finished), not only in Service.
  if (caller.stage == CallerStage::kWaiting && caller.link->Ready()) RingHuntGroup(daemon, caller, now_ms);
  if (caller.stage == CallerStage::kLost) {
    if (caller.line >= 0 && caller.cause == HangUpCause::kCallerLeft) caller.cause = HangUpCause::kCarrierLost;
    EndCall(daemon, caller, now_ms);
    return -1;
  }
  if (caller.stage == CallerStage::kClosing) {
    if (now_ms < caller.close_by_ms) return caller.close_by_ms;
    EndCall(daemon, caller, now_ms);
    return -1;
  }
  int64_t deadline = -1;
  if (SettleCharset(caller, now_ms)) {
    ReleaseHeldOutput(daemon, caller);
  } else if (caller.charset.charset == Charset::kAuto) {
    deadline = caller.record.start_ms + kTerminalWaitMs;
  }
  // Data the link took in while the modem did not want it goes on as soon as it does.
  if (CallerWantsInput(daemon, caller) && caller.link->HasInput()) {
    ServiceCaller(daemon, caller, 0, now_ms);
    if (caller.stage == CallerStage::kEnded) return -1;
    if (CallerWantsInput(daemon, caller) && caller.link->HasInput()) deadline = now_ms;
  }
  // A connection that never speaks its protocol (a port scanner, a stuck client)
  // is not left holding a place in the hunt group or the address limit, nor a line.
  int64_t cut_at = SilenceCutAt(daemon, caller, now_ms);
  if (cut_at >= 0) {
    if (now_ms >= cut_at) {
      caller.cause = caller.stage == CallerStage::kOnLine ? HangUpCause::kSilent : HangUpCause::kIdle;
      EndCall(daemon, caller, now_ms);
      return -1;
    }
    if (deadline < 0 || cut_at < deadline) deadline = cut_at;
  }
  if (caller.stage == CallerStage::kClosing && (deadline < 0 || caller.close_by_ms < deadline))
    deadline = caller.close_by_ms;
  return deadline;
}

void ServiceCaller(Daemon& daemon, Caller& caller, short revents, int64_t now_ms) {
  if (caller.stage == CallerStage::kEnded || caller.stage == CallerStage::kLost) return;
  bool want = CallerWantsInput(daemon, caller);
  std::string data;
  CallerLink& link = *caller.link;
  size_t before = link.Backlog();
  bool alive = link.Service(revents, want, data);
  size_t after = link.Backlog();
  if (before > after) caller.record.bytes_out += before - after;
  if (!link.note.empty()) {
    // A library's message may quote what the client sent: only printable bytes go on.
    ModemLog(link.info.address + ":" + std::to_string(link.info.port) + ": " + CleanClientName(link.note, true, 300));
    link.note.clear();
  }
  caller.record.bytes_in += data.size();
  if (!alive) {
    EndCall(daemon, caller, now_ms);
    return;
  }
  if (caller.stage == CallerStage::kClosing) return;
  if (caller.stage == CallerStage::kWaiting && link.Ready()) RingHuntGroup(daemon, caller, now_ms);
  if (SettleCharset(caller, now_ms)) ReleaseHeldOutput(daemon, caller);
  if (caller.line >= 0 && !data.empty()) {
    Line& line = *daemon.lines[size_t(caller.line)];
    std::string to_node;
    TranslateFromCaller(caller.charset, data.data(), data.size(), to_node);
    ModemCallerData(line.modem, to_node, now_ms);
    PumpLine(daemon, line);
    FlushLineClient(line);
  }
  FlushCaller(caller);
}

}  // namespace zun
