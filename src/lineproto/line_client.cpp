#include "lineproto/line_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shared/clock.h"

namespace zun {

namespace {

constexpr int kPacedSendBufferBytes = 4096;  // the kernel's least, near enough

int64_t RealNowMs() { return RealNowUs() / 1000; }

bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, -1);
        continue;
      }
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool SendHello(LineClient& client, const std::string& path, uint8_t mcr,
                      const LineSettings& settings, std::string& error) {
  if (client.tcp.dial) client.fd = client.tcp.fd;
  client.decoder = LineDecoder{};
  std::string hello;
  AppendControlFrame(hello, mcr);
  AppendSettingsFrame(hello, settings);
  if (!LineSendFrames(client, hello)) {
    error = "line " + path + " closed the connection";
    LineClose(client);
    return false;
  }
  return true;
}

}  // namespace

bool LinePacingWanted() {
  const char* pace = std::getenv("ZUN_PACE");
  return pace && std::strcmp(pace, "1") == 0;
}

bool LineConnect(LineClient& client, const std::string& path, uint8_t mcr,
                 const LineSettings& settings, std::string& error) {
  LineClose(client);
  if (IsTlsLineAddress(path)) {
    std::string why;
    if (!DialTlsLine(path, client.tcp, why)) {
      error = "cannot connect to line " + path + ": " + why;
      return false;
    }
    return SendHello(client, path, mcr, settings, error);
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    error = "line socket path is empty or too long: " + path;
    return false;
  }
  std::memcpy(addr.sun_path, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot create a socket: ") + std::strerror(errno);
    return false;
  }
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = "cannot connect to line " + path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  if (LinePacingWanted()) {
    int size = kPacedSendBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  client.fd = fd;
  return SendHello(client, path, mcr, settings, error);
}

void LineClose(LineClient& client) {
  if (client.tcp.dial) {
    CloseTlsLine(client.tcp);  // closes fd, and says goodbye to the line service
  } else if (client.fd >= 0) {
    close(client.fd);
  }
  client.fd = -1;
  client.tcp = TlsLineHandle{};
  client.decoder = LineDecoder{};
}

bool LineIsOpen(const LineClient& client) { return client.fd >= 0; }

bool LineSendFrames(LineClient& client, const std::string& frames) {
  if (client.fd < 0) return false;
  return SendAll(client.fd, frames.data(), frames.size());
}

bool LineSendData(LineClient& client, const void* bytes, size_t count) {
  std::string frames;
  AppendDataFrames(frames, bytes, count);
  return LineSendFrames(client, frames);
}

bool LineSendControl(LineClient& client, uint8_t mcr) {
  std::string frames;
  AppendControlFrame(frames, mcr);
  return LineSendFrames(client, frames);
}

bool LineSendSettings(LineClient& client, const LineSettings& settings) {
  std::string frames;
  AppendSettingsFrame(frames, settings);
  return LineSendFrames(client, frames);
}

LineReceiveResult LineReceive(LineClient& client, std::vector<LineEvent>& events,
                              int timeout_ms) {
  if (client.fd < 0) return LineReceiveResult::kClosed;
  size_t before = events.size();
  LineEvent event;
  while (TakeLineEvent(client.decoder, event)) events.push_back(event);
  if (events.size() > before) return LineReceiveResult::kEvents;

  int64_t deadline = timeout_ms > 0 ? RealNowMs() + timeout_ms : 0;
  for (;;) {
    // No wait asked (the caller polled the fd itself): straight to the read.
    if (timeout_ms != 0) {
      int wait_ms = timeout_ms < 0 ? -1 : int(std::max<int64_t>(0, deadline - RealNowMs()));
      pollfd pfd{client.fd, POLLIN, 0};
      int r = poll(&pfd, 1, wait_ms);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return LineReceiveResult::kTimeout;
    }
    char buf[16384];
    ssize_t n = recv(client.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (timeout_ms == 0) return LineReceiveResult::kTimeout;
      continue;
    }
    if (n <= 0) return LineReceiveResult::kClosed;
    FeedLineDecoder(client.decoder, buf, size_t(n));
    while (TakeLineEvent(client.decoder, event)) events.push_back(event);
    if (events.size() > before) return LineReceiveResult::kEvents;
    if (timeout_ms == 0) return LineReceiveResult::kTimeout;
  }
}

}  // namespace zun
