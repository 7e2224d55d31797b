// A serial port wired to a zunmodem line socket (lineproto/line_protocol.h): the UART's
// transmitted bytes, MCR outputs and line settings go to the modem as frames; the
// modem's data and status frames come back as received bytes and MSR lines.
//
// The connection is made when the program first writes the MCR, and again at every
// MCR write while it is down. Without one, it is retried every second, but only once
// the socket at PATH is a new one (zunmodem restarted): a connection the modem closed
// because another program took the line over (the newest client wins) is not taken
// back behind that program's back. A TCP line (tls:HOST:PORT/NAME, lineproto/line_tls.h)
// has no socket file to tell a new modem bank by: it is dialled again after a second,
// then at growing intervals up to kTcpRetryMaxUs while the line service is away, so a
// node whose service is gone waits for it instead of ending.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "lineproto/line_client.h"
#include "pc/com_backends.h"
#include "pc/clock.h"
#include "pc/com_host_io.h"
#include "shared/trace.h"

namespace zun {
namespace {

constexpr int64_t kRetryUs = 1000000;
constexpr int64_t kTcpRetryMaxUs = 16000000;
constexpr int kFirstStatusWaitMs = 500;
// Received bytes are let go in bursts this long, or of this many characters at a slow
// speed: a key, an arrow key's sequence or a short paste on an idle line reaches the
// UART at once, far below the driver's receive queue and its XOFF level; only what
// goes beyond is held to the programmed speed.
constexpr int64_t kReceiveBurstUs = 10000;
constexpr int64_t kReceiveBurstChars = 32;
constexpr int64_t kDiscardUs = 2000000;  // the longest wait for the modem's carrier report
constexpr size_t kPacedTransmitHoldBytes = 256;

// Which socket file PATH is: zunmodem makes a new one each time it starts.
struct SocketIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  int64_t created_ns = 0;
  bool operator==(const SocketIdentity&) const = default;
};

SocketIdentity IdentityOf(const std::string& path) {
  SocketIdentity id;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.created_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

ssize_t SendWithoutSignal(int fd, const void* data, size_t size) {
  return send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

LineSettings ToLineSettings(const ComLineSettings& s) {
  LineSettings out;
  out.speed_bps = s.speed_bps;
  out.data_bits = s.data_bits;
  out.parity = s.parity;
  out.stop_bits = s.stop_bits;
  return out;
}

class LineBackend final : public ComBackend {
 public:
  explicit LineBackend(std::string path) : path_(std::move(path)) {}
  ~LineBackend() override { LineClose(client_); }

  void Attach(ComBackendSink* sink) override { sink_ = sink; }

  // The UART receives at its programmed speed, as over the cable to a modem, so the
  // node's own receive queue never fills faster than a line of that speed fills it; a
  // bridged program's block reads take what waits at once (ReadBlock).
  bool Read(uint8_t* byte) override {
    int64_t now = RealNowUs();
    receive_free_at_us_ = std::max(receive_free_at_us_, now - ReceiveBurstUs());
    if (receive_free_at_us_ > now + ReceiveBurstUs()) {
      if (!receive_waiting_) ComPollerWake();  // a new deadline
      receive_waiting_ = true;
      return false;
    }
    if (!received_.Take(byte)) return false;
    receive_free_at_us_ += ReceiveCharUs();
    return true;
  }

  size_t ReadBlock(uint8_t* bytes, size_t max) override {
    size_t n = 0;
    while (n < max && received_.Take(&bytes[n])) ++n;
    return n;
  }

  void Unread(const uint8_t* bytes, size_t count) override {
    received_.Prepend(reinterpret_cast<const char*>(bytes), count);
  }

  bool Write(uint8_t byte) override {
    // Without a modem the bytes go nowhere, as from a UART with no cable.
    if (!LineIsOpen(client_)) return true;
    if (frames_.size() + data_.size() >= HoldLimit()) {
      refused_ = true;
      return false;
    }
    // Flush sends them once the handler is done: the bytes of one run of the handler
    // leave as one frame.
    data_.push_back(char(byte));
    return true;
  }

  // A bridged program's chunk: one frame, sent from the caller's thread at once.
  size_t WriteBlock(const uint8_t* bytes, size_t count) override {
    if (!LineIsOpen(client_)) return count;
    if (frames_.size() + data_.size() >= HoldLimit()) {
      refused_ = true;
      return 0;
    }
    data_.append(reinterpret_cast<const char*>(bytes), count);
    Send();
    if (!frames_.empty()) ComPollerWake();
    return count;
  }

  bool SendsInRuns() const override { return true; }

  void Flush() override {
    if (!LineIsOpen(client_) || (data_.empty() && frames_.empty())) return;
    bool was_waiting = !frames_.empty();  // the poller already waits for room
    Send();
    // The socket took only part: the poller sends the rest when there is room.
    if (LineIsOpen(client_) && !frames_.empty() && !was_waiting) ComPollerWake();
  }

  uint8_t Status() override { return lines_; }

  void Control(uint8_t outputs) override {
    bool changed = outputs != outputs_;
    bool dtr_dropped = (outputs_ & kComOutDtr) && !(outputs & kComOutDtr);
    if (dtr_dropped) EndOfCall();
    outputs_ = outputs;
    wanted_ = true;
    if (!LineIsOpen(client_)) {
      Connect();  // the hello carries the outputs
      return;
    }
    if (!changed) return;
    FrameData();
    if (Tracing(kTraceLine)) TraceOut("C " + TraceHex(outputs));
    AppendControlFrame(frames_, outputs);
    ComPollerWake();
  }

  void Configure(const ComLineSettings& settings) override {
    settings_ = settings;
    if (!LineIsOpen(client_)) return;
    FrameData();
    if (Tracing(kTraceLine)) TraceOut("L " + std::to_string(settings.speed_bps));
    AppendSettingsFrame(frames_, ToLineSettings(settings));
    ComPollerWake();
  }

  void TransferRunning(bool running) override {
    transfer_ = running;
    if (!LineIsOpen(client_)) return;
    FrameData();  // the bytes before the switch go first
    AppendTransferFrame(frames_, running);
    ComPollerWake();
  }

  void SignalNodeEvent(NodeEvent event) override {
    if (!LineIsOpen(client_)) return;
    FrameData();  // after the bytes before it: the prompt's text, the last refusal
    AppendNodeEventFrame(frames_, event);
    ComPollerWake();
  }

  int PollFd() override { return client_.fd; }

  short PollEvents() override {
    if (!LineIsOpen(client_)) return 0;
    short events = 0;
    if (!received_.Full() || Discarding()) events |= POLLIN;
    if (!frames_.empty() || !data_.empty()) events |= POLLOUT;
    return events;
  }

  void OnPollReady(short revents) override {
    if (revents & POLLOUT) Send();
    if (LineIsOpen(client_) && (revents & (POLLIN | POLLHUP | POLLERR))) Receive();
  }

  int64_t TimerDueUs() override {
    if (receive_waiting_) return receive_free_at_us_ - ReceiveBurstUs();
    return wanted_ && !LineIsOpen(client_) ? retry_at_us_ : -1;
  }

  void OnTimer() override {
    if (receive_waiting_) {
      if (RealNowUs() < receive_free_at_us_ - ReceiveBurstUs()) return;
      receive_waiting_ = false;
      sink_->ReceiveReady();
    }
    if (!wanted_ || LineIsOpen(client_) || RealNowUs() < retry_at_us_) return;
    if (tcp_) {
      Connect();
      return;
    }
    SocketIdentity now = IdentityOf(path_);
    if (!now.exists || now == connected_to_) {
      retry_at_us_ = RealNowUs() + kRetryUs;
      return;
    }
    Connect();
  }

  void FlushAtExit(int timeout_ms) override {
    FrameData();
    int64_t deadline = RealNowUs() + int64_t(timeout_ms) * 1000;
    while (LineIsOpen(client_) && !frames_.empty() && WaitWritable(client_.fd, deadline)) Send();
    // A TCP line says goodbye before the program ends (the relay would otherwise die with
    // it and the line service take the silence for a broken network, hanging up a
    // caller who is to stay on line across the restart).
    if (tcp_) LineClose(client_);
  }

 private:
  void Connect() {
    std::string error;
    SocketIdentity target = tcp_ ? SocketIdentity{} : IdentityOf(path_);
    if (!LineConnect(client_, path_, outputs_, ToLineSettings(settings_), error)) {
      Lost(error);
      return;
    }
    connected_to_ = target;
    if (Tracing(kTraceLine)) Trace(kTraceLine, path_ + ": connected, C " + TraceHex(outputs_));
    frames_.clear();
    data_.clear();
    if (transfer_) AppendTransferFrame(frames_, true);  // a new modem bank learns it too
    // The modem reports its lines right after a connect; waiting for that report
    // means a program that opens the port sees the carrier of a call in progress.
    int64_t deadline = RealNowUs() + kFirstStatusWaitMs * 1000;
    std::vector<LineEvent> events;
    bool status_seen = false;
    while (!status_seen) {
      int64_t left_ms = (deadline - RealNowUs()) / 1000;
      if (left_ms <= 0) break;
      events.clear();
      LineReceiveResult result = LineReceive(client_, events, int(left_ms));
      for (const LineEvent& event : events) status_seen |= event.kind == LineEventKind::kStatus;
      Deliver(events);
      if (result == LineReceiveResult::kClosed) {
        Lost("line " + path_ + " closed the connection");
        return;
      }
    }
    failure_reported_ = false;
    tcp_retry_us_ = kRetryUs;
    ComPollerWake();  // a new descriptor to watch
  }

  void Lost(const std::string& reason) {
    if (Tracing(kTraceLine)) Trace(kTraceLine, path_ + ": lost: " + reason);
    LineClose(client_);
    frames_.clear();
    data_.clear();
    retry_at_us_ = RealNowUs() + (tcp_ ? tcp_retry_us_ : kRetryUs);
    if (tcp_) tcp_retry_us_ = std::min(kTcpRetryMaxUs, tcp_retry_us_ * 2);
    if (!failure_reported_) {
      std::fprintf(stderr, "zun: %s; reconnecting when the modem is back\n", reason.c_str());
      failure_reported_ = true;
    }
    if (lines_ != 0) {
      lines_ = 0;
      sink_->LinesChanged(0);
    }
    if (refused_) {
      refused_ = false;
      sink_->TransmitReady();
    }
  }

  // Unsent bytes before the UART must wait: on a paced line only a moment's worth, so
  // the UART's pace reaches the program writing (see LinePacingWanted).
  size_t HoldLimit() const { return paced_ ? kPacedTransmitHoldBytes : kTransmitHoldBytes; }

  // Real microseconds one received character takes at the programmed speed (emulated
  // time, as ZUN_CLOCK_RATE speeds everything up).
  int64_t ReceiveCharUs() const {
    int bits = 1 + settings_.data_bits + (settings_.parity == 'N' ? 0 : 1) + settings_.stop_bits;
    double emulated_ms = bits * 1000.0 / double(std::max<uint32_t>(1, settings_.speed_bps));
    return std::max<int64_t>(1, int64_t(RealMsFor(emulated_ms) * 1000.0));
  }

  int64_t ReceiveBurstUs() const { return std::max(kReceiveBurstUs, kReceiveBurstChars * ReceiveCharUs()); }

  void FrameData() {
    if (data_.empty()) return;
    if (Tracing(kTraceLine)) TraceOut("D " + TraceBytes(data_));
    AppendDataFrames(frames_, data_.data(), data_.size());
    data_.clear();
  }

  void Send() {
    FrameData();
    if (!WritePending(client_.fd, frames_, SendWithoutSignal)) {
      Lost("line " + path_ + " closed the connection");
      return;
    }
    if (refused_ && frames_.size() < HoldLimit()) {
      refused_ = false;
      sink_->TransmitReady();
    }
  }

  void Receive() {
    std::vector<LineEvent> events;
    LineReceiveResult result = LineReceive(client_, events, 0);
    Deliver(events);
    if (result == LineReceiveResult::kClosed) Lost("line " + path_ + " closed the connection");
  }

  // The program hung up, or the carrier went: the bytes of the call that ended are
  // dropped, those waiting here and those still coming from the modem up to its report
  // that the carrier is gone (or for kDiscardUs at most, for a modem that keeps the
  // call when DTR drops), so the next call starts on an empty line.
  void EndOfCall() {
    received_.Clear();
    discarding_ = (lines_ & kComLineDcd) != 0;
    discard_until_us_ = RealNowUs() + kDiscardUs;
  }
  bool Discarding() {
    if (discarding_ && RealNowUs() >= discard_until_us_) discarding_ = false;
    return discarding_;
  }

  void Deliver(const std::vector<LineEvent>& events) {
    for (const LineEvent& event : events) {
      if (Tracing(kTraceLine)) TraceIn(event);
      if (event.kind == LineEventKind::kData && !event.data.empty()) {
        if (Discarding()) continue;
        received_.Append(event.data.data(), event.data.size());
        sink_->ReceiveReady();
      } else if (event.kind == LineEventKind::kStatus) {
        uint8_t lines = event.lines & 0xF0;
        if ((lines_ & kComLineDcd) && !(lines & kComLineDcd)) {
          lines_ = lines;  // EndOfCall: nothing more to wait for
          EndOfCall();
          sink_->LinesChanged(lines);
          continue;
        }
        if (lines != lines_) {
          lines_ = lines;
          sink_->LinesChanged(lines);
        }
      }
    }
  }

  void TraceOut(const std::string& frame) { Trace(kTraceLine, path_ + " -> " + frame); }

  void TraceIn(const LineEvent& event) {
    if (event.kind == LineEventKind::kData)
      Trace(kTraceLine, path_ + " <- D " + TraceBytes(event.data));
    else if (event.kind == LineEventKind::kStatus)
      Trace(kTraceLine, path_ + " <- S " + TraceHex(event.lines));
  }

  std::string path_;
  ComBackendSink* sink_ = nullptr;
  LineClient client_;
  bool wanted_ = false;  // the program has programmed the port: stay connected
  uint8_t outputs_ = 0;
  ComLineSettings settings_;
  uint8_t lines_ = 0;
  std::string frames_;    // frames not yet written to the socket
  std::string data_;      // transmitted bytes not yet framed
  HostReceiveQueue received_;
  bool refused_ = false;
  const bool paced_ = LinePacingWanted();
  int64_t retry_at_us_ = -1;
  int64_t receive_free_at_us_ = 0;  // when the characters received so far have "arrived"
  bool receive_waiting_ = false;    // a byte waits for its time (OnTimer delivers it)
  SocketIdentity connected_to_;  // the socket of the last connection made
  const bool tcp_ = IsTlsLineAddress(path_);
  int64_t tcp_retry_us_ = kRetryUs;  // the wait before the next dial of a TCP line
  bool failure_reported_ = false;
  bool transfer_ = false;  // a transfer protocol program runs
  bool discarding_ = false;  // dropping the data of a call that ended (EndOfCall)
  int64_t discard_until_us_ = 0;
};

}  // namespace

std::unique_ptr<ComBackend> MakeLineBackend(const std::string& path) {
  return std::make_unique<LineBackend>(path);
}

}  // namespace zun
