// zunmodem's one poll() loop. It sleeps until a socket has something or the next
// modem timer (ring cadence, escape guard) or a caller's linger time is due, so an
// idle bank costs nothing. Modem time is the platform clock, so ZUN_CLOCK_RATE
// speeds up rings and guard times for tests.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "modem/daemon.h"
#include "modem/web_server.h"
#include "shared/clock.h"

namespace zun {

namespace {

enum class Slot { Stop, Reopen, Listener, ProxyWait, LineListen, LineClient, Caller, Web };

struct Watch {
  Slot slot;
  size_t index;  // into listeners, lines or callers
  int fd;        // the fd watched, to notice it was replaced meanwhile
};

void Later(int64_t& deadline, int64_t when) {
  if (when >= 0 && (deadline < 0 || when < deadline)) deadline = when;
}

// Timers and callers that are finished; returns the earliest deadline.
int64_t Housekeeping(Daemon& d, int64_t now) {
  int64_t deadline = -1;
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
  }
  for (auto& line : d.lines) {
    ModemTick(line->modem, now);
    PumpLine(d, *line);
    FlushLineClient(*line);
    Later(deadline, ModemNextDeadline(line->modem));
    Later(deadline, PacerDeadline(line->uart_pace));
    Later(deadline, PacerDeadline(line->caller_pace));
  }
  for (size_t i = 0; i < d.callers.size(); ++i) {
    if (Caller* c = d.callers[i].get()) Later(deadline, CallerHousekeeping(d, *c, now));
  }
  RemoveEndedCallers(d);
  Later(deadline, SweepProxyWaits(d, now));
  if (d.door.paused_until_ms > now) Later(deadline, d.door.paused_until_ms);
  if (d.web) Later(deadline, WebDeadline(*d.web, now));
  return deadline;
}

void BuildWatches(const Daemon& d, int64_t now, std::vector<pollfd>& fds, std::vector<Watch>& watches) {
  fds.clear();
  watches.clear();
  auto add = [&](Slot slot, size_t index, int fd, short events) {
    fds.push_back(pollfd{fd, events, 0});
    watches.push_back(Watch{slot, index, fd});
  };
  add(Slot::Stop, 0, d.stop_fd, POLLIN);
  if (d.reopen_fd >= 0) add(Slot::Reopen, 0, d.reopen_fd, POLLIN);
  // At the descriptor limit the listeners rest, so a full backlog does not spin the loop.
  if (now >= d.door.paused_until_ms)
    for (size_t i = 0; i < d.listeners.size(); ++i) add(Slot::Listener, i, d.listeners[i].fd, POLLIN);
  for (size_t i = 0; i < d.proxy_waits.size(); ++i)
    if (d.proxy_waits[i].fd >= 0) add(Slot::ProxyWait, i, d.proxy_waits[i].fd, POLLIN);
  for (size_t i = 0; i < d.lines.size(); ++i) {
    const Line& line = *d.lines[i];
    add(Slot::LineListen, i, line.listen_fd, POLLIN);
    if (line.client_fd < 0) continue;
    bool caller_backed_up = CallerBackedUp(d, line);
    short events = caller_backed_up ? 0 : POLLIN;
    if (!line.to_client.empty()) events |= POLLOUT;
    add(Slot::LineClient, i, line.client_fd, events);
  }
  if (d.web) add(Slot::Web, 0, WebPollFd(*d.web), POLLIN);
  for (size_t i = 0; i < d.callers.size(); ++i) {
    const Caller* c = d.callers[i].get();
    if (c) add(Slot::Caller, i, c->link->Fd(), c->link->PollEvents(CallerWantsInput(d, *c)));
  }
}

int PollTimeout(int64_t deadline, int64_t now) {
  if (deadline < 0) return -1;
  double real_ms = std::ceil(RealMsFor(double(deadline - now)));
  if (real_ms <= 0) return 0;
  return real_ms > 3600000 ? 3600000 : int(real_ms);
}

void Handle(Daemon& d, const Watch& w, short revents, int64_t now) {
  switch (w.slot) {
    case Slot::Stop:
      return;
    case Slot::Reopen:
      ReopenDaemonFiles(d);
      ReloadCertificates(d);
      return;
    case Slot::Listener:
      AcceptCallers(d, d.listeners[w.index], now);
      return;
    case Slot::ProxyWait:
      if (w.index < d.proxy_waits.size() && d.proxy_waits[w.index].fd == w.fd) ReadProxyHeader(d, w.index, now);
      return;
    case Slot::LineListen:
      AcceptLineClient(*d.lines[w.index], now);
      return;
    case Slot::LineClient: {
      Line& line = *d.lines[w.index];
      if (line.client_fd != w.fd) return;
      if (revents & (POLLIN | POLLHUP | POLLERR)) ReadLineClient(d, line, now);
      if (line.client_fd == w.fd && (revents & POLLOUT)) FlushLineClient(line);
      return;
    }
    case Slot::Web:
      return;  // the web server's turn comes in the housekeeping
    case Slot::Caller: {
      Caller* c = d.callers[w.index].get();
      if (!c || c->stage == CallerStage::Ended || c->link->Fd() != w.fd) return;
      ServiceCaller(d, *c, revents, now);
      return;
    }
  }
}

}  // namespace

int RunDaemon(Daemon& d) {
  std::vector<pollfd> fds;
  std::vector<Watch> watches;
  for (;;) {
    int64_t now = ClockMs();
    int64_t deadline = Housekeeping(d, now);
    BuildWatches(d, now, fds, watches);
    int r = poll(fds.data(), fds.size(), PollTimeout(deadline, now));
    if (r < 0 && errno != EINTR) {
      ModemLog(std::string("poll failed: ") + strerror(errno));
      return 1;
    }
    if (r <= 0) continue;
    if (fds[0].revents) return 0;
    now = ClockMs();
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents) Handle(d, watches[i], fds[i].revents, now);
    }
  }
}

}  // namespace zun
