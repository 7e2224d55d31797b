// The UART side of a line: one client at a time (the newest wins), frames to the
// modem, the modem's bytes and status lines back. A client going away leaves the
// modem as it was, DTR included, as a PC keeps its MCR when a program ends.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "modem/daemon.h"
#include "shared/clock.h"
#include "shared/trace.h"

namespace zun {

namespace {

const char* CallStateName(CallState state) {
  switch (state) {
    case CallState::kNone: return "on hook";
    case CallState::kRinging: return "ringing";
    case CallState::kConnected: return "connected";
  }
  return "?";
}

void TraceLineEvent(const Line& line, const LineEvent& event) {
  std::string text = line.option.path + " <- ";
  switch (event.kind) {
    case LineEventKind::kData: text += "D " + TraceBytes(event.data); break;
    case LineEventKind::kControl: text += "C " + TraceHex(event.lines); break;
    case LineEventKind::kSettings: text += "L " + std::to_string(event.settings.speed_bps); break;
    case LineEventKind::kTransfer: text += event.transfer ? "T on" : "T off"; break;
    case LineEventKind::kStatus: text += "S (ignored)"; break;
    case LineEventKind::kNode: text += "N " + std::to_string(event.node_event); break;
  }
  Trace(kTraceLine, text);
}

// What the modem did since the last look: its state, its status lines, what it said to
// the UART in command mode (results and echo), a hang-up and why.
void TraceModem(Line& line) {
  const Modem& m = line.modem;
  const std::string& path = line.option.path;
  if (m.call != line.traced_call || m.online != line.traced_online) {
    Trace(kTraceModem, path + ": " + CallStateName(m.call) + (m.online ? ", data mode" : "") +
                           (m.call == CallState::kConnected ? " " + std::to_string(m.connected_speed) : ""));
    line.traced_call = m.call;
    line.traced_online = m.online;
  }
  if (!m.online && !m.to_uart.empty()) Trace(kTraceModem, path + " says " + TraceBytes(m.to_uart));
  if (m.hang_up_caller) {
    static const char* const kWhy[] = {"", "DTR dropped", "ATH", "no answer"};
    Trace(kTraceModem, path + ": hangs up the caller (" + kWhy[int(m.hang_up_reason)] + ")");
  }
}

}  // namespace

void DropLineClient(Line& line) {
  if (line.client_fd >= 0 && Tracing(kTraceLine)) Trace(kTraceLine, line.option.path + ": UART dropped");
  if (line.client_fd >= 0) close(line.client_fd);
  line.client_fd = -1;
  line.decoder = LineDecoder{};
  line.to_client.clear();
  line.uart_pace.pending.clear();
}

size_t UartBacklog(const Line& line) { return line.to_client.size() + line.uart_pace.pending.size(); }

Caller* LineCaller(const Daemon& daemon, const Line& line) {
  return line.caller < 0 ? nullptr : daemon.callers[size_t(line.caller)].get();
}

size_t CallerBacklog(const Daemon& daemon, const Line& line) {
  // What the modem holds for a caller whose character set is not chosen yet counts too.
  size_t n = line.caller_pace.pending.size() + line.modem.to_caller.size();
  if (Caller* caller = LineCaller(daemon, line)) n += caller->link->Backlog();
  return n;
}

bool UartBackedUp(const Line& line) {
  return UartBacklog(line) >= PacedBacklogLimit(line.uart_pace, kBacklogBytes);
}

bool CallerBackedUp(const Daemon& daemon, const Line& line) {
  return CallerBacklog(daemon, line) >= PacedBacklogLimit(line.caller_pace, kBacklogBytes);
}

namespace {

// Bytes the node sent before the switch have been translated already (PumpLine runs
// after every event); those after it pass as they are.
void SetTransfer(Daemon& daemon, Line& line, bool running) {
  if (line.transfer == running) return;
  line.transfer = running;
  ModemLog("line " + line.option.path + (running ? ": transfer program running" : ": transfer program ended"));
  if (Caller* caller = LineCaller(daemon, line)) SuspendTranslation(caller->charset, running);
}

}  // namespace

void AcceptLineClient(Line& line, int64_t now_ms) {
  (void)now_ms;
  for (;;) {
    int fd = accept4(line.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    ModemLog("line " + line.option.path +
            (line.client_fd >= 0 ? ": UART connected, replacing the one before" : ": UART connected"));
    DropLineClient(line);
    if (Tracing(kTraceLine)) Trace(kTraceLine, line.option.path + ": UART connected");
    line.client_fd = fd;
    ModemUartConnected(line.modem);
    line.unanswered = false;
    line.transfer = false;
    line.sent_status = ModemStatusBits(line.modem);
    AppendStatusFrame(line.to_client, line.sent_status);
    FlushLineClient(line);
  }
}

void ReadLineClient(Daemon& daemon, Line& line, int64_t now_ms) {
  char buf[16384];
  for (int reads = 0; reads < 16 && line.client_fd >= 0; ++reads) {
    if (reads > 0 && CallerBackedUp(daemon, line)) return;  // the rest waits in the socket
    // A paced caller takes a moment of the line at a time: no more is read ahead.
    size_t room = line.caller_pace.enabled ? std::min(sizeof buf, PacedBacklogLimit(line.caller_pace, sizeof buf)) : sizeof buf;
    ssize_t n = recv(line.client_fd, buf, room, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      ModemLog("line " + line.option.path + ": UART gone, the modem keeps its DTR");
      DropLineClient(line);
      return;
    }
    FeedLineDecoder(line.decoder, buf, size_t(n));
    LineEvent event;
    while (TakeLineEvent(line.decoder, event)) {
      if (Tracing(kTraceLine)) TraceLineEvent(line, event);
      if (line.unanswered) {
        line.unanswered = false;
        ModemLog("line " + line.option.path + ": its node shows life again, it takes calls");
      }
      switch (event.kind) {
        case LineEventKind::kData:
          ModemUartData(line.modem, event.data, now_ms);
          break;
        case LineEventKind::kControl:
          ModemUartControl(line.modem, event.lines, now_ms);
          break;
        case LineEventKind::kSettings:
          ModemUartSettings(line.modem, event.settings);
          line.uart_chars_per_second =
              CharsPerSecond(event.settings.speed_bps, event.settings.data_bits,
                             event.settings.parity, event.settings.stop_bits);
          break;
        case LineEventKind::kTransfer:
          SetTransfer(daemon, line, event.transfer);
          break;
        case LineEventKind::kStatus:
          break;  // the modem's own frame type; a client has no business sending it
        case LineEventKind::kNode:
          TakeNodeEvent(daemon, line, event.node_event, now_ms);
          break;
      }
      PumpLine(daemon, line);
    }
    if (size_t(n) < room) return;
  }
}

void FlushLineClient(Line& line) {
  while (line.client_fd >= 0 && !line.to_client.empty()) {
    ssize_t n = send(line.client_fd, line.to_client.data(), line.to_client.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      DropLineClient(line);
      return;
    }
    line.to_client.erase(0, size_t(n));
  }
}

void PumpLine(Daemon& daemon, Line& line) {
  Modem& m = line.modem;
  const int64_t now = ClockMs();
  if (Tracing(kTraceModem)) TraceModem(line);
  // A call that ends takes its bytes still on their way to the UART with it: the next
  // call (and its RING) must not wait behind them, nor get them as its input.
  if (m.hang_up_caller) line.uart_pace.pending.clear();
  // With no UART on the line the modem's words fall on the floor, as on a PC.
  // Toward the UART no faster than its programmed speed, nor than the call's: the
  // caller's bytes cross the call at the connect speed first. Not while a transfer
  // program runs: nothing holds a network caller's program to the line's speed (its
  // own socket buffers take megabytes at once), so a streaming upload would sit that
  // far behind its sender, whose protocol gives up waiting for the answer to its last
  // frame. The node's back-pressure alone holds it then, as on an unpaced line.
  line.uart_pace.chars_per_second = line.transfer ? 0 : line.uart_chars_per_second;
  if (!line.transfer && m.call == CallState::kConnected && m.connected_speed > 0 &&
      (line.uart_pace.chars_per_second <= 0 || m.connected_speed / 10.0 < line.uart_pace.chars_per_second))
    line.uart_pace.chars_per_second = m.connected_speed / 10.0;
  if (!m.to_uart.empty() && line.client_fd >= 0) PaceBytes(line.uart_pace, m.to_uart);
  m.to_uart.clear();
  std::string to_uart = ReleasePaced(line.uart_pace, now);
  if (!to_uart.empty() && Tracing(kTraceLine)) Trace(kTraceLine, line.option.path + " -> D " + TraceBytes(to_uart));
  if (!to_uart.empty()) AppendDataFrames(line.to_client, to_uart.data(), to_uart.size());

  uint8_t status = ModemStatusBits(m);
  if (status != line.sent_status) {
    line.sent_status = status;
    if (Tracing(kTraceLine)) Trace(kTraceLine, line.option.path + " -> S " + TraceHex(status));
    if (line.client_fd >= 0) AppendStatusFrame(line.to_client, status);
  }

  line.caller_pace.chars_per_second = m.connected_speed / 10.0;
  Caller* caller = LineCaller(daemon, line);
  if (caller && m.call == CallState::kConnected && caller->record.answered_ms < 0) caller->record.answered_ms = now;
  // The node's words wait in the modem until the caller's character set is chosen,
  // unless the modem hangs up: its last words go out in the best choice there is.
  if (caller && caller->charset.charset == Charset::kAuto && m.hang_up_caller)
    ResolveCharset(caller->charset, caller->link->info.terminal);
  if (caller && caller->charset.charset != Charset::kAuto) {
    // Translated before pacing, so a transfer switch between two bytes stays there.
    std::string translated;
    TranslateToCaller(caller->charset, m.to_caller.data(), m.to_caller.size(), translated);
    m.to_caller.clear();
    PaceBytes(line.caller_pace, translated);
    std::string out;
    if (m.hang_up_caller) {
      out.swap(line.caller_pace.pending);  // last words before a hang-up go out whole
    } else {
      out = ReleasePaced(line.caller_pace, now);
    }
    if (!out.empty()) {
      caller->board_said_ms = now;
      SendToCaller(*caller, out);
    }
  } else if (!caller) {
    m.to_caller.clear();
  }
  if (m.hang_up_caller) {
    m.hang_up_caller = false;
    line.caller_pace.pending.clear();
    if (caller) {
      HangUpCause cause = m.hang_up_reason == ModemHangUp::kDtr        ? HangUpCause::kDtr
                          : m.hang_up_reason == ModemHangUp::kNoAnswer ? HangUpCause::kNoAnswer
                                                                      : HangUpCause::kAth;
      if (cause == HangUpCause::kNoAnswer && !line.unanswered) {
        line.unanswered = true;
        ModemLog("line " + line.option.path + ": a call rang out unanswered; other lines take calls until its node shows life");
      }
      StartClosing(daemon, *caller, cause, now);
    }
  }
}

}  // namespace zun
