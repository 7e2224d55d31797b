// zunmodem's one loop. It sleeps in the kernel's readiness list (watch_set.h) until a
// socket has something or the next modem timer (ring cadence, escape guard, pacing) or
// a caller's timer is due, so an idle bank costs nothing. A wake-up visits only what it
// touched: the lines and callers whose descriptors were ready, those whose timers came,
// and their partners (a line's caller, a caller's line); the others are neither looked
// at nor told to the kernel again, so a key costs the same on a bank of 1,000 lines as
// on one. Modem time is the platform clock, so ZUN_CLOCK_RATE speeds up rings and guard
// times for tests.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "modem/daemon.h"
#include "modem/watch_set.h"
#include "modem/web_server.h"
#include "shared/clock.h"

namespace zun {

namespace {

enum class Kind : uint32_t { kStop, kReopen, kWeb, kListener, kProxyWait, kLineListen, kLineClient, kCaller };

uint64_t Owner(Kind kind, size_t index) { return uint64_t(kind) << 32 | uint64_t(uint32_t(index)); }
Kind KindOf(uint64_t owner) { return Kind(owner >> 32); }
size_t IndexOf(uint64_t owner) { return size_t(uint32_t(owner)); }

void Later(int64_t& deadline, int64_t when) {
  if (when >= 0 && (deadline < 0 || when < deadline)) deadline = when;
}

// A wake-up's work: lines and callers to look at, each once (a caller again if its
// line was looked at after it).
struct Touched {
  enum : uint8_t { kNone, kQueued, kDone };
  std::vector<size_t> lines, callers;
  std::vector<uint8_t> line_state, caller_state;

  static void Add(std::vector<size_t>& list, std::vector<uint8_t>& state, size_t i) {
    if (i >= state.size()) state.resize(i + 1, kNone);
    if (state[i] == kNone) {
      state[i] = kQueued;
      list.push_back(i);
    }
  }
  void Line(size_t i) { Add(lines, line_state, i); }
  void Caller(int slot) {
    if (slot >= 0) Add(callers, caller_state, size_t(slot));
  }
  void CallerAgain(int slot) {
    if (slot < 0) return;
    Caller(slot);
    if (caller_state[size_t(slot)] == kDone) {
      caller_state[size_t(slot)] = kQueued;
      callers.push_back(size_t(slot));
    }
  }
};

// Deadlines of lines and callers in time order; each holds at most one place.
struct Timers {
  std::set<std::pair<int64_t, uint64_t>> due;
  std::unordered_map<uint64_t, int64_t> at;

  void Set(uint64_t owner, int64_t when) {
    auto it = at.find(owner);
    if (it != at.end()) {
      if (it->second == when) return;
      due.erase({it->second, owner});
      if (when < 0) {
        at.erase(it);
        return;
      }
      it->second = when;
    } else {
      if (when < 0) return;
      at.emplace(owner, when);
    }
    due.insert({when, owner});
  }
  int64_t Earliest() const { return due.empty() ? -1 : due.begin()->first; }
};

struct Loop {
  Daemon& d;
  WatchSet watches;
  Timers timers;
  Touched touched;
  std::vector<size_t> renew_lines;  // a new UART was accepted: its number may be the old one's
  std::vector<int> web_callers;     // slots of callers without a descriptor (web calls)
  size_t proxy_owners = 0;          // proxy waits registered last time
  bool everything = true;           // look at every line and caller (at start, after SIGHUP)

  explicit Loop(Daemon& daemon) : d(daemon) {}

  void TouchLine(size_t i) {
    touched.Line(i);
    touched.Caller(d.lines[i]->caller);
  }
  void TouchCaller(size_t slot) {
    touched.Caller(int(slot));
    if (slot < d.callers.size() && d.callers[slot] && d.callers[slot]->line >= 0)
      touched.Line(size_t(d.callers[slot]->line));
  }

  // Runs the touched lines' modems and moves their bytes, and the touched callers'
  // timers; what that touches in turn is looked at too. Returns the earliest deadline.
  int64_t Housekeeping(int64_t now);
  void Sync(int64_t now);
  void Handle(const WatchSet::Ready& r, int64_t now);
};

int64_t Loop::Housekeeping(int64_t now) {
  if (d.web) {
    WebTurn(*d.web);
    for (int fd : d.web->closed) ConnectionClosed(d, fd);
    d.web->closed.clear();
    for (const WebRefusal& r : d.web->refused) {
      CallInfo info;
      info.listener = r.listener;
      info.address = r.address;
      info.port = r.port;
      LogCallEvent(d.call_log, info, "refused: Host " + r.host + " is not a name of this board (--web-name), 403");
    }
    d.web->refused.clear();
    TakeWebCalls(d, now);
    // A web call's bytes come through the web server's turn, not a descriptor of its own.
    for (int slot : web_callers) TouchCaller(size_t(slot));
  }
  // A proxied connection whose header is whole becomes a caller here too.
  int64_t deadline = SweepProxyWaits(d, now);
  if (everything) {
    for (size_t i = 0; i < d.lines.size(); ++i) TouchLine(i);
    for (size_t i = 0; i < d.callers.size(); ++i)
      if (d.callers[i]) TouchCaller(i);
  }
  for (int slot : d.added_slots) TouchCaller(size_t(slot));
  d.added_slots.clear();
  while (!timers.due.empty() && timers.due.begin()->first <= now) {
    uint64_t owner = timers.due.begin()->second;
    timers.Set(owner, -1);
    if (KindOf(owner) == Kind::kLineClient) TouchLine(IndexOf(owner));
    else TouchCaller(IndexOf(owner));
  }
  // Lines before callers, as a caller's timers read its line; a touch made meanwhile
  // is looked at in the same pass.
  size_t lines_done = 0, callers_done = 0;
  while (lines_done < touched.lines.size() || callers_done < touched.callers.size()) {
    for (; lines_done < touched.lines.size(); ++lines_done) {
      Line& line = *d.lines[touched.lines[lines_done]];
      touched.line_state[touched.lines[lines_done]] = Touched::kDone;
      int caller = line.caller;
      ModemTick(line.modem, now);
      PumpLine(d, line);
      FlushLineClient(line);
      // What the line did may set its caller's timers (a goodbye, the board's words),
      // so a caller looked at already is looked at again.
      touched.CallerAgain(caller);
      touched.CallerAgain(line.caller);
    }
    for (; callers_done < touched.callers.size(); ++callers_done) {
      size_t slot = touched.callers[callers_done];
      touched.caller_state[slot] = Touched::kDone;
      Caller* c = slot < d.callers.size() ? d.callers[slot].get() : nullptr;
      if (!c) continue;
      int line_before = c->line;
      timers.Set(Owner(Kind::kCaller, slot), CallerHousekeeping(d, *c, now));
      if (line_before >= 0) touched.Line(size_t(line_before));
      if (c->line >= 0) touched.Line(size_t(c->line));
    }
  }
  for (size_t i : touched.lines) {
    const Line& line = *d.lines[i];
    int64_t line_due = -1;
    Later(line_due, ModemNextDeadline(line.modem));
    Later(line_due, PacerDeadline(line.uart_pace));
    Later(line_due, PacerDeadline(line.caller_pace));
    timers.Set(Owner(Kind::kLineClient, i), line_due);
  }
  for (int slot : d.ended_slots) timers.Set(Owner(Kind::kCaller, size_t(slot)), -1);
  RemoveEndedCallers(d);
  Later(deadline, timers.Earliest());
  if (d.door.paused_until_ms > now) Later(deadline, d.door.paused_until_ms);
  if (d.web) Later(deadline, WebDeadline(*d.web, now));
  return deadline;
}

// Tells the watch set what the touched lines and callers, the listeners and the proxy
// waits want now.
void Loop::Sync(int64_t now) {
  if (everything) {
    watches.Want(Owner(Kind::kStop, 0), d.stop_fd, POLLIN);
    watches.Want(Owner(Kind::kReopen, 0), d.reopen_fd, POLLIN);
    for (size_t i = 0; i < d.lines.size(); ++i) watches.Want(Owner(Kind::kLineListen, i), d.lines[i]->listen_fd, POLLIN);
  }
  // The web server's loop comes with its first connection.
  if (d.web) watches.Want(Owner(Kind::kWeb, 0), WebPollFd(*d.web), POLLIN);
  // At the descriptor limit the listeners rest, so a full backlog does not spin the loop.
  bool listening = now >= d.door.paused_until_ms;
  for (size_t i = 0; i < d.listeners.size(); ++i)
    watches.Want(Owner(Kind::kListener, i), listening ? d.listeners[i].fd : -1, POLLIN);
  size_t waits = d.proxy_waits.size();
  for (size_t i = 0; i < std::max(waits, proxy_owners); ++i)
    watches.Want(Owner(Kind::kProxyWait, i), i < waits ? d.proxy_waits[i].fd : -1, POLLIN);
  proxy_owners = waits;
  for (size_t i : renew_lines) touched.Line(i);
  for (size_t i : touched.lines) {
    const Line& line = *d.lines[i];
    short events = CallerBackedUp(d, line) ? 0 : POLLIN;
    if (!line.to_client.empty()) events |= POLLOUT;
    bool renew = std::find(renew_lines.begin(), renew_lines.end(), i) != renew_lines.end();
    watches.Want(Owner(Kind::kLineClient, i), line.client_fd, events, renew);
    touched.line_state[i] = Touched::kNone;
  }
  renew_lines.clear();
  for (size_t slot : touched.callers) {
    const Caller* c = slot < d.callers.size() ? d.callers[slot].get() : nullptr;
    int fd = -1;
    short events = 0;
    if (c) {
      // Asked every turn it is looked at: a web link applies what it wants this way.
      events = c->link->PollEvents(CallerWantsInput(d, *c));
      fd = c->link->Fd();
    }
    auto web = std::find(web_callers.begin(), web_callers.end(), int(slot));
    if (c && fd < 0 && web == web_callers.end()) web_callers.push_back(int(slot));
    if ((!c || fd >= 0) && web != web_callers.end()) web_callers.erase(web);
    watches.Want(Owner(Kind::kCaller, slot), fd, events);
    touched.caller_state[slot] = Touched::kNone;
  }
  touched.lines.clear();
  touched.callers.clear();
  watches.Apply();
  everything = false;
}

int PollTimeout(int64_t deadline, int64_t now) {
  if (deadline < 0) return -1;
  double real_ms = std::ceil(RealMsFor(double(deadline - now)));
  if (real_ms <= 0) return 0;
  return real_ms > 3600000 ? 3600000 : int(real_ms);
}

void Loop::Handle(const WatchSet::Ready& r, int64_t now) {
  const size_t index = IndexOf(r.owner);
  const int fd = watches.Fd(r.owner);  // what was watched: a replaced descriptor's news is stale
  switch (KindOf(r.owner)) {
    case Kind::kStop:
    case Kind::kWeb:  // the web server's turn comes in the housekeeping
      return;
    case Kind::kReopen:
      ReopenDaemonFiles(d);
      ReloadCertificates(d);
      everything = true;
      return;
    case Kind::kListener:
      if (index < d.listeners.size()) AcceptCallers(d, d.listeners[index], now);
      return;
    case Kind::kProxyWait:
      if (index < d.proxy_waits.size() && d.proxy_waits[index].fd == fd) ReadProxyHeader(d, index, now);
      return;
    case Kind::kLineListen:
      AcceptLineClient(*d.lines[index], now);
      TouchLine(index);
      renew_lines.push_back(index);
      return;
    case Kind::kLineClient: {
      Line& line = *d.lines[index];
      if (line.client_fd != fd) return;
      TouchLine(index);
      if (r.revents & (POLLIN | POLLHUP | POLLERR)) ReadLineClient(d, line, now);
      if (line.client_fd == fd && (r.revents & POLLOUT)) FlushLineClient(line);
      TouchLine(index);
      return;
    }
    case Kind::kCaller: {
      Caller* c = index < d.callers.size() ? d.callers[index].get() : nullptr;
      if (!c || c->stage == CallerStage::kEnded || c->link->Fd() != fd) return;
      TouchCaller(index);
      ServiceCaller(d, *c, r.revents, now);
      TouchCaller(index);
      return;
    }
  }
}

}  // namespace

int RunDaemon(Daemon& d) {
  Loop loop(d);
  std::string error;
  if (!loop.watches.Open(error)) {
    ModemLog(error);
    return 1;
  }
  std::vector<WatchSet::Ready> ready;
  for (;;) {
    int64_t now = ClockMs();
    int64_t deadline = loop.Housekeeping(now);
    loop.Sync(now);
    if (!loop.watches.Wait(PollTimeout(deadline, now), ready)) {
      ModemLog(std::string("epoll_wait failed: ") + strerror(errno));
      return 1;
    }
    now = ClockMs();
    for (const WatchSet::Ready& r : ready)
      if (KindOf(r.owner) == Kind::kStop) return 0;
    for (const WatchSet::Ready& r : ready) loop.Handle(r, now);
  }
}

}  // namespace zun
