// A serial port wired to a real tty through termios: raw mode, speed and framing from
// the UART's divisor and LCR, DTR and RTS from its MCR, and CTS, DSR, RI and DCD read
// with TIOCMGET every 50 ms. HUPCL is cleared, so DTR stays as the program left it
// when the process ends, as on a PC. The device is opened when the program first
// writes the MCR, and opened again (every second) after it went away (a USB adapter
// pulled out). A device without modem lines (a pty) counts as a cable with CTS, DSR
// and DCD looped on.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/com_backends.h"
#include "pc/com_host_io.h"

namespace zun {
namespace {

constexpr int64_t kRetryUs = 1000000;
constexpr int64_t kStatusPollUs = 50000;

#ifdef CMSPAR
constexpr tcflag_t kStickParity = CMSPAR;
#else
constexpr tcflag_t kStickParity = 0;
#endif

struct SpeedCode {
  uint32_t bps;
  speed_t code;
};
constexpr SpeedCode kSpeeds[] = {
    {50, B50},     {75, B75},       {110, B110},     {134, B134},   {150, B150},
    {200, B200},   {300, B300},     {600, B600},     {1200, B1200}, {1800, B1800},
    {2400, B2400}, {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}};

speed_t NearestSpeed(uint32_t bps) {
  const SpeedCode* best = &kSpeeds[0];
  for (const SpeedCode& s : kSpeeds)
    if (std::labs(long(s.bps) - long(bps)) < std::labs(long(best->bps) - long(bps))) best = &s;
  return best->code;
}

tcflag_t DataBitsFlag(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

class SerialBackend final : public ComBackend {
 public:
  explicit SerialBackend(std::string device) : device_(std::move(device)) {}
  ~SerialBackend() override {
    if (fd_ >= 0) close(fd_);
  }

  void Attach(ComBackendSink* sink) override { sink_ = sink; }

  bool Read(uint8_t* byte) override { return received_.Take(byte); }
  void Unread(const uint8_t* bytes, size_t count) override {
    received_.Prepend(reinterpret_cast<const char*>(bytes), count);
  }

  bool Write(uint8_t byte) override {
    if (fd_ < 0) return true;  // no device: the bytes go nowhere
    if (pending_.size() >= kTransmitHoldBytes) {
      refused_ = true;
      return false;
    }
    if (pending_.empty()) ComPollerWake();
    pending_.push_back(char(byte));
    return true;
  }

  uint8_t Status() override { return lines_; }

  void Control(uint8_t outputs) override {
    outputs_ = outputs;
    wanted_ = true;
    if (fd_ < 0)
      Open();
    else
      ApplyControl();
  }

  void Configure(const ComLineSettings& settings) override {
    settings_ = settings;
    ApplySettings();
  }

  int PollFd() override { return fd_; }

  short PollEvents() override {
    if (fd_ < 0) return 0;
    short events = 0;
    if (!received_.Full()) events |= POLLIN;
    if (!pending_.empty()) events |= POLLOUT;
    return events;
  }

  void OnPollReady(short revents) override {
    if (revents & POLLOUT) Send();
    if (fd_ >= 0 && (revents & (POLLIN | POLLHUP | POLLERR))) Receive();
  }

  int64_t TimerDueUs() override {
    if (fd_ >= 0) return has_modem_lines_ ? next_status_us_ : -1;
    return wanted_ ? retry_at_us_ : -1;
  }

  void OnTimer() override {
    if (fd_ < 0) {
      Open();
      return;
    }
    PollLines();
  }

  void FlushAtExit(int timeout_ms) override {
    int64_t deadline = RealNowUs() + int64_t(timeout_ms) * 1000;
    while (fd_ >= 0 && !pending_.empty() && WaitWritable(fd_, deadline)) Send();
  }

 private:
  void Open() {
    fd_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      Lost(std::strerror(errno));
      return;
    }
    termios tio;
    if (tcgetattr(fd_, &tio) != 0) {
      Lost(std::string("not a terminal: ") + std::strerror(errno));
      return;
    }
    failure_reported_ = false;
    ApplySettings();
    ApplyControl();
    has_modem_lines_ = true;
    PollLines();
    ComPollerWake();  // a new descriptor to watch
  }

  void Lost(const std::string& reason) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    pending_.clear();
    retry_at_us_ = RealNowUs() + kRetryUs;
    if (!failure_reported_) {
      std::fprintf(stderr, "zun: serial device %s: %s (retrying every second)\n",
                   device_.c_str(), reason.c_str());
      failure_reported_ = true;
    }
    SetLines(0);
    if (refused_) {
      refused_ = false;
      sink_->TransmitReady();
    }
  }

  void ApplySettings() {
    if (fd_ < 0) return;
    termios tio;
    if (tcgetattr(fd_, &tio) != 0) return;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | HUPCL | CRTSCTS | kStickParity);
    tio.c_cflag |= CLOCAL | CREAD | DataBitsFlag(settings_.data_bits);
    switch (settings_.parity) {
      case 'E': tio.c_cflag |= PARENB; break;
      case 'O': tio.c_cflag |= PARENB | PARODD; break;
      case 'M': tio.c_cflag |= PARENB | PARODD | kStickParity; break;
      case 'S': tio.c_cflag |= PARENB | kStickParity; break;
      default: break;
    }
    if (settings_.stop_bits == 2) tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    speed_t speed = NearestSpeed(settings_.speed_bps);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd_, TCSANOW, &tio);
  }

  void ApplyControl() {
    if (fd_ < 0) return;
    int on = 0, off = 0;
    ((outputs_ & kComOutDtr) ? on : off) |= TIOCM_DTR;
    ((outputs_ & kComOutRts) ? on : off) |= TIOCM_RTS;
    // A device without modem-control lines refuses these; nothing is lost by that.
    if (on) ioctl(fd_, TIOCMBIS, &on);
    if (off) ioctl(fd_, TIOCMBIC, &off);
  }

  void PollLines() {
    next_status_us_ = RealNowUs() + kStatusPollUs;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
      has_modem_lines_ = false;
      SetLines(kComLineCts | kComLineDsr | kComLineDcd);
      return;
    }
    uint8_t lines = 0;
    if (bits & TIOCM_CTS) lines |= kComLineCts;
    if (bits & TIOCM_DSR) lines |= kComLineDsr;
    if (bits & TIOCM_RNG) lines |= kComLineRi;
    if (bits & TIOCM_CAR) lines |= kComLineDcd;
    SetLines(lines);
  }

  void SetLines(uint8_t lines) {
    if (lines == lines_) return;
    lines_ = lines;
    sink_->LinesChanged(lines);
  }

  void Send() {
    if (!WritePending(fd_, pending_, write)) {
      Lost(std::strerror(errno));
      return;
    }
    if (refused_ && pending_.size() < kTransmitHoldBytes) {
      refused_ = false;
      sink_->TransmitReady();
    }
  }

  void Receive() {
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Lost(n == 0 ? "the device hung up" : std::strerror(errno));
      return;
    }
    received_.Append(buf, size_t(n));
    sink_->ReceiveReady();
  }

  std::string device_;
  ComBackendSink* sink_ = nullptr;
  int fd_ = -1;
  bool wanted_ = false;
  bool has_modem_lines_ = true;
  uint8_t outputs_ = 0;
  ComLineSettings settings_;
  uint8_t lines_ = 0;
  std::string pending_;   // transmitted bytes not yet written
  HostReceiveQueue received_;
  bool refused_ = false;
  int64_t retry_at_us_ = -1;
  int64_t next_status_us_ = -1;
  bool failure_reported_ = false;
};

}  // namespace

std::unique_ptr<ComBackend> MakeSerialBackend(const std::string& device) {
  return std::make_unique<SerialBackend>(device);
}

}  // namespace zun
