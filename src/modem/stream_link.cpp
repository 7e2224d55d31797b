// A telnet, rlogin or raw TCP caller: the socket read and written here, the protocol by the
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

namespace zun {
namespace {

constexpr size_t kHeldBytes = 4096;

class StreamLink final : public CallerLink {
 public:
  StreamLink(int fd, CallerKind kind) : fd_(fd) {
    StartCallerSession(session_, kind);
    Take();
  }
  ~StreamLink() override {
    EndCallerSession(session_);
    if (fd_ >= 0) close(fd_);
  }

  int Fd() const override { return fd_; }

  short PollEvents(bool want_data) const override {
    short events = POLLRDHUP;
    if (WantsRead(want_data)) events |= POLLIN;
    if (!session_.to_network.empty() || !session_.urgent.empty()) events |= POLLOUT;
    return events;
  }

  bool Service(short revents, bool want_data, std::string& data) override {
    if (revents & POLLIN) {
      char buf[16384];
      for (int reads = 0; reads < 16 && WantsRead(want_data); ++reads) {
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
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
    std::string& out = session_.to_network;
    while (!out.empty()) {
      ssize_t n = send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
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
      shutdown(fd_, SHUT_WR);
      shut_down_ = true;
    }
    return true;
  }

  size_t Backlog() const override { return session_.to_network.size(); }

  void CloseAfterFlush() override { closing_ = true; }

  // An rlogin call rings once its hello has told the name and terminal.
  bool Ready() const override { return session_.kind != CallerKind::Rlogin || session_.rlogin.done; }
  bool Negotiated() const override {
    if (session_.kind == CallerKind::Rlogin) return session_.rlogin.done;
    return session_.heard || session_.kind == CallerKind::Raw;
  }
  // Typing read while the modem did not take it (with the negotiation's answers).
  bool HasInput() const override { return !session_.to_modem.empty(); }

 private:
  bool WantsRead(bool want_data) const {
    if (closing_ || want_data) return true;  // read and thrown away while closing
    if (session_.kind == CallerKind::Rlogin && !session_.rlogin.done) return true;  // its hello
    return session_.kind == CallerKind::Telnet && session_.to_modem.size() < kHeldBytes;
  }

  // What the codec learnt: its notes and the client's own description.
  void Take() {
    if (!session_.note.empty()) {
      if (!note.empty()) note += "; ";
      note += session_.note;
      session_.note.clear();
    }
    info.terminal = session_.terminal;
    info.terminal_known = session_.terminal_known || session_.kind == CallerKind::Raw;
    info.columns = session_.columns;
    info.rows = session_.rows;
    info.login_name = session_.login_name;
    if (closing_) session_.to_modem.clear();
  }

  int fd_;
  CallerSession session_;
  bool closing_ = false;
  bool shut_down_ = false;
};

}  // namespace

std::unique_ptr<CallerLink> MakeStreamLink(int fd, CallerKind kind) {
  return std::make_unique<StreamLink>(fd, kind);
}

}  // namespace zun
