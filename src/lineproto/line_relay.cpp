// Bytes between a TLS connection and a local stream socket, both ways (line_tls.h).
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "lineproto/line_protocol.h"
#include "lineproto/line_tls.h"
#include "shared/bytes.h"
#include "shared/clock.h"

namespace zun {
namespace {

// Held each way before the reading side waits: a few frames' worth, so a slow side
// holds the other back through its socket, as the Unix socket alone would.
constexpr size_t kHoldBytes = 256 * 1024;
constexpr size_t kChunkBytes = 16384;
// After the local end closed, what is left goes to the peer within this time or not at all.
constexpr int64_t kGoodbyeUs = 2000000;

// The length of the complete frames at the start of bytes.
size_t CompleteFrames(const std::string& bytes) {
  size_t at = 0;
  while (bytes.size() - at >= kLineFrameHeaderBytes) {
    size_t length = GetU16(reinterpret_cast<const uint8_t*>(bytes.data()) + at + 1);
    if (bytes.size() - at < kLineFrameHeaderBytes + length) break;
    at += kLineFrameHeaderBytes + length;
  }
  return at;
}

struct Relay {
  SSL* ssl;
  int local_fd;
  bool whole_frames;
  std::string to_local, held;  // held: the start of a frame not yet whole
  std::string to_tls;
  short tls_read_wants = POLLIN, tls_write_wants = POLLOUT;
  bool peer_closed = false, broken = false;
  bool local_eof = false, local_hup = false, local_failed = false;

  // One TLS operation's outcome: 0 wait (events noted), -1 closed cleanly, -2 failed.
  int Outcome(int r, short& wants) {
    int e = SSL_get_error(ssl, r);
    if (e == SSL_ERROR_WANT_READ) wants = POLLIN;
    else if (e == SSL_ERROR_WANT_WRITE) wants = POLLOUT;
    else if (e == SSL_ERROR_ZERO_RETURN) return -1;
    else return -2;
    return 0;
  }

  bool FromTls() {
    bool moved = false;
    char buf[kChunkBytes];
    while (!peer_closed && !broken && to_local.size() < kHoldBytes) {
      ERR_clear_error();
      int r = SSL_read(ssl, buf, sizeof buf);
      if (r > 0) {
        moved = true;
        if (!whole_frames) {
          to_local.append(buf, size_t(r));
          continue;
        }
        held.append(buf, size_t(r));
        size_t whole = CompleteFrames(held);
        to_local.append(held, 0, whole);
        held.erase(0, whole);
        continue;
      }
      int o = Outcome(r, tls_read_wants);
      if (o == -1) peer_closed = true;
      if (o == -2) broken = true;
      break;
    }
    return moved;
  }

  bool ToLocal() {
    if (to_local.empty() || local_failed) return false;
    ssize_t n = send(local_fd, to_local.data(), to_local.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      to_local.erase(0, size_t(n));
      return true;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) local_failed = true;
    return false;
  }

  bool FromLocal() {
    if (local_eof || to_tls.size() >= kHoldBytes) return false;
    char buf[kChunkBytes];
    ssize_t n = recv(local_fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      to_tls.append(buf, size_t(n));
      return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      local_eof = true;
      return true;
    }
    return false;
  }

  bool ToTls() {
    bool moved = false;
    while (!to_tls.empty() && !broken) {
      ERR_clear_error();
      int r = SSL_write(ssl, to_tls.data(), int(std::min(to_tls.size(), kChunkBytes)));
      if (r > 0) {
        to_tls.erase(0, size_t(r));
        moved = true;
        continue;
      }
      if (Outcome(r, tls_write_wants) != 0) broken = true;
      break;
    }
    return moved;
  }

  void Goodbye() {
    ERR_clear_error();
    SSL_shutdown(ssl);  // one try: the close_notify goes out if the socket takes it
  }
};

}  // namespace

LineRelayEnd RelayLineTls(SSL* ssl, int tcp_fd, int local_fd, int stop_fd, bool whole_frames) {
  SigpipeBlock quiet;
  Relay r{ssl, local_fd, whole_frames, {}, {}, {}};
  int64_t give_up_us = -1;  // once the local end has gone
  for (;;) {
    bool moved = false;
    moved |= r.FromTls();
    moved |= r.ToLocal();
    moved |= r.FromLocal();
    moved |= r.ToTls();
    if (r.local_failed) {
      r.Goodbye();
      return LineRelayEnd::kLocalClosed;
    }
    // What came before the end reaches the local side first (a short wait at most).
    if ((r.peer_closed || r.broken) && r.to_local.empty()) {
      return r.peer_closed && !r.broken ? LineRelayEnd::kPeerClosed : LineRelayEnd::kBroken;
    }
    if (r.local_eof && r.to_tls.empty()) {
      r.Goodbye();
      return LineRelayEnd::kLocalClosed;
    }
    if ((r.local_eof || r.local_hup || r.peer_closed || r.broken) && give_up_us < 0)
      give_up_us = RealNowUs() + kGoodbyeUs;
    if (give_up_us >= 0 && RealNowUs() >= give_up_us) {
      // A peer that closed cleanly; otherwise it broke, or took nothing for seconds.
      return r.peer_closed && !r.broken ? LineRelayEnd::kPeerClosed : LineRelayEnd::kBroken;
    }
    if (moved) continue;

    pollfd fds[3];
    int count = 0;
    short tcp_events = 0;
    if (!r.peer_closed && !r.broken && r.to_local.size() < kHoldBytes) tcp_events |= r.tls_read_wants;
    if (!r.to_tls.empty() && !r.broken) tcp_events |= r.tls_write_wants;
    int local_slot = -1;
    if (tcp_events) fds[count++] = {tcp_fd, tcp_events, 0};
    short local_events = 0;
    if (!r.local_eof && r.to_tls.size() < kHoldBytes) local_events |= POLLIN;
    if (!r.to_local.empty()) local_events |= POLLOUT;
    // A closed local end is seen (POLLHUP) even while nothing is read from it.
    if (local_events || (!r.local_eof && !r.local_hup)) {
      local_slot = count;
      fds[count++] = {local_fd, local_events, 0};
    }
    if (stop_fd >= 0) fds[count++] = {stop_fd, POLLIN, 0};
    int timeout_ms = give_up_us >= 0 ? int((give_up_us - RealNowUs()) / 1000 + 1) : -1;
    int n = poll(fds, nfds_t(count), timeout_ms);
    if (n < 0 && errno != EINTR) return LineRelayEnd::kBroken;
    if (n <= 0) continue;
    if (stop_fd >= 0 && fds[count - 1].revents) {
      r.Goodbye();
      return LineRelayEnd::kStopped;
    }
    if (local_slot >= 0 && (fds[local_slot].revents & (POLLHUP | POLLERR)) && !(local_events & POLLIN))
      r.local_hup = true;
  }
}

}  // namespace zun
