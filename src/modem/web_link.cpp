// A web call as a caller link, admitted like every other. The WebSocket's socket belongs to the web server, so the
// link has no descriptor of its own for the poll loop: the web server's loop is
// watched instead, and what it received waits in the call until the modem wants it.
#include <algorithm>

#include "modem/daemon.h"
#include "modem/web_server.h"

namespace zun {

namespace {

// Bytes handed to the web server at a time; the rest waits here, where the line sees
// it as the caller's backlog and holds the node back.
constexpr size_t kSendWindow = 64 * 1024;

class WebLink final : public CallerLink {
 public:
  explicit WebLink(WebCall& call) : call_(call) {
    info.terminal = "xterm";  // the page's terminal, 80 by 25, always UTF-8
    info.terminal_known = true;
    info.columns = 80;
    info.rows = 25;
  }
  ~WebLink() override { WebCallRelease(call_); }

  int Fd() const override { return -1; }
  // Called on every turn of the loop: the browser's bytes wait in its socket while
  // the modem does not take them.
  short PollEvents(bool want_data) const override {
    call_.reading = want_data;
    WebCallChanged(call_);
    return 0;
  }
  bool Service(short, bool want_data, std::string& data) override {
    if (want_data) {
      data += call_.received;
      call_.received.clear();
    }
    return Flush();
  }
  void Send(const std::string& bytes) override { pending_ += bytes; }
  bool Flush() override {
    if (call_.gone) return false;
    if (!pending_.empty() && call_.to_send.size() < kSendWindow) {
      size_t n = std::min(pending_.size(), kSendWindow - call_.to_send.size());
      call_.to_send.append(pending_, 0, n);
      pending_.erase(0, n);
    }
    if (closing_ && pending_.empty()) call_.hang_up = true;  // the socket closes after the last words
    WebCallChanged(call_);
    return true;
  }
  // What the web server holds (at most the window) is counted as sent.
  size_t Backlog() const override { return pending_.size(); }
  void CloseAfterFlush() override {
    closing_ = true;
    Flush();
  }
  bool Ready() const override { return true; }       // the WebSocket is open
  bool HasInput() const override { return !call_.received.empty() || call_.gone; }

 private:
  WebCall& call_;
  std::string pending_;
  bool closing_ = false;
};

}  // namespace

void TakeWebCalls(Daemon& daemon, int64_t now_ms) {
  std::vector<WebCall*> opened;
  opened.swap(daemon.web->opened);
  for (WebCall* call : opened) {
    auto link = std::make_unique<WebLink>(*call);
    link->info.listener = call->listener;
    link->info.address = call->address;
    link->info.port = call->port;
    AdmitCaller(daemon, std::move(link), Charset::kUtf8, now_ms);
  }
}

}  // namespace zun
