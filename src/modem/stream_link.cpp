// A telnet (plain or over TLS), rlogin or raw TCP caller: the socket read and written here, the protocol by the
// caller-session codec. The socket is read only while the modem takes data, so a
// caller typing in command mode waits in the network instead of being lost; a telnet
// client's answers to our negotiation are read while ringing too (a little of its
// typing is held meanwhile), so its terminal type is known before the first word.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "modem/caller_link.h"
#include "modem/caller_session.h"
#include "modem/tls_stream.h"

namespace zun {
namespace {

constexpr size_t kHeldBytes = 4096;

class StreamLink final : public CallerLink {
 public:
  StreamLink(int fd, CallerKind kind, TlsServer* tls) : fd_(fd) {
    if (tls) tls_ = std::make_unique<TlsStream>(*tls, fd);
    StartCallerSession(session_, kind);
    Take();
  }
  ~StreamLink() override {
    EndCallerSession(session_);
    tls_.reset();
    if (fd_ >= 0) close(fd_);
  }

  int Fd() const override { return fd_; }

  short PollEvents(bool want_data) const override {
    short events = POLLRDHUP;
    if (WantsRead(want_data)) events |= POLLIN;
    if (!session_.to_network.empty() || !session_.urgent.empty()) events |= POLLOUT;
    if (tls_ && tls_->WantsWrite()) events |= POLLOUT;
    return events;
  }

  bool Service(short revents, bool want_data, std::string& data) override {
    // TLS may hold decrypted bytes the socket no longer shows, or want to read to
    // write (its handshake).
    if ((revents & (POLLIN | POLLOUT)) || (tls_ && tls_->HasPending())) {
      char buf[16384];
      for (int reads = 0; reads < 16 && WantsRead(want_data); ++reads) {
        ssize_t n = Receive(buf, sizeof buf);
        if (n == -1) break;
        if (n <= 0) return false;
        CallerFromNetwork(session_, buf, size_t(n));
        Take();
        if (session_.failed) return false;
        if (size_t(n) < sizeof buf) break;
      }
    }
    if (want_data) {
      data += session_.to_modem;
      session_.to_modem.clear();
    }
    if (!Flush()) return false;
    // Hung up while we were not reading (ringing, command mode): the call is over.
    if ((revents & (POLLHUP | POLLERR)) || ((revents & POLLRDHUP) && !WantsRead(want_data)))
      return false;
    return true;
  }

  void Send(const std::string& bytes) override { CallerToNetwork(session_, bytes); }

  bool Flush() override {
    if (tls_ && !tls_->Drain()) return false;
    std::string& out = session_.to_network;
    while (!out.empty()) {
      ssize_t n = Transmit(out.data(), out.size());
      if (n == -1) return true;
      if (n < 0) {
        out.clear();
        return false;
      }
      out.erase(0, size_t(n));
    }
    // rlogin's control byte goes as urgent data, after what was said before it.
    while (!session_.urgent.empty()) {
      ssize_t n = send(fd_, session_.urgent.data(), 1, MSG_NOSIGNAL | MSG_OOB);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n < 0) return false;
      session_.urgent.erase(0, 1);
    }
    // Everything said: our half closes, and the caller's end of the call follows.
    if (closing_ && !shut_down_) {
      if (tls_) tls_->Shutdown();
      if (tls_ && tls_->WantsWrite()) return true;  // its close_notify first
      shutdown(fd_, SHUT_WR);
      shut_down_ = true;
    }
    return true;
  }

  size_t Backlog() const override { return session_.to_network.size(); }

  void CloseAfterFlush() override { closing_ = true; }

  // An rlogin call rings once its hello has told the name and terminal, a telnet call
  // once the client has answered or sent anything (over TLS too: a finished handshake
  // says only that a TLS client is there): a silent connection rings nothing. A raw
  // call rings at once: its client waits for the board's words.
  bool Ready() const override {
    if (session_.kind == CallerKind::kRlogin) return session_.rlogin.done;
    if (tls_ && !tls_->Established()) return false;
    return session_.kind == CallerKind::kRaw || session_.heard;
  }
  bool AwaitsPresence() const override {
    return session_.kind == CallerKind::kTelnet && !session_.heard && (!tls_ || tls_->Established());
  }
  bool Unheard() const override { return session_.kind == CallerKind::kRaw && !session_.heard; }
  // Typing read while the modem did not take it (with the negotiation's answers), or
  // held decrypted inside TLS.
  bool HasInput() const override { return !session_.to_modem.empty() || (tls_ && tls_->HasPending()); }

 private:
  bool WantsRead(bool want_data) const {
    if (closing_ || want_data) return true;  // read and thrown away while closing
    if (tls_ && !tls_->Established()) return true;  // its handshake
    if (session_.kind == CallerKind::kRlogin && !session_.rlogin.done) return true;  // its hello
    return session_.kind == CallerKind::kTelnet && session_.to_modem.size() < kHeldBytes;
  }

  // Bytes from the socket, through TLS when the listener has it (ConnectionRead).
  ssize_t Receive(char* buf, size_t size) {
    ssize_t n = ConnectionRead(fd_, tls_.get(), buf, size);
    if (tls_) TakeTlsNote();
    return n;
  }

  ssize_t Transmit(const char* bytes, size_t size) {
    ssize_t n = ConnectionWrite(fd_, tls_.get(), bytes, size);
    if (tls_) TakeTlsNote();
    return n;
  }

  void TakeTlsNote() {
    if (tls_->note.empty()) return;
    if (!note.empty()) note += "; ";
    note += tls_->note;
    tls_->note.clear();
  }

  // What the codec learnt: its notes and the client's own description.
  void Take() {
    if (!session_.note.empty()) {
      if (!note.empty()) note += "; ";
      note += session_.note;
      session_.note.clear();
    }
    info.terminal = session_.terminal;
    info.terminal_known = session_.terminal_known || session_.kind == CallerKind::kRaw;
    info.columns = session_.columns;
    info.rows = session_.rows;
    info.login_name = session_.login_name;
    if (closing_) session_.to_modem.clear();
  }

  int fd_;
  std::unique_ptr<TlsStream> tls_;  // telnets: TLS under the telnet codec
  CallerSession session_;
  bool closing_ = false;
  bool shut_down_ = false;
};

}  // namespace

std::unique_ptr<CallerLink> MakeStreamLink(int fd, CallerKind kind, TlsServer* tls) {
  return std::make_unique<StreamLink>(fd, kind, tls);
}

}  // namespace zun
