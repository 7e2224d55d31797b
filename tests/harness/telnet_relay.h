// A telnet client for the end-to-end tests: it calls a telnet port (plain, or telnet
// over TLS), agrees to binary both ways, and relays the call's bytes to a plain local
// end, so a dialogue and then a protocol program (sz, rz) talk through it as through a
// terminal program.
#pragma once
#include <atomic>
#include <thread>

struct ssl_st;
struct ssl_ctx_st;

namespace zun {

class TelnetRelay {
 public:
  // Calls 127.0.0.1:port (with tls, a TLS handshake first, any certificate taken);
  // local_fd() is -1 when that failed.
  explicit TelnetRelay(int port, bool tls = false);
  ~TelnetRelay();
  TelnetRelay(const TelnetRelay&) = delete;
  TelnetRelay& operator=(const TelnetRelay&) = delete;
  // The caller's end: what is written here goes out over telnet, what the board sends
  // arrives here, IAC escapes undone.
  int local_fd() const { return local_; }

 private:
  friend struct RelayEvents;
  void Run();
  // The network side, through TLS when there is one.
  long NetRead(char* buf, size_t size);
  bool NetWrite(const char* bytes, size_t count);
  ssl_ctx_st* ctx_ = nullptr;
  ssl_st* ssl_ = nullptr;
  int net_ = -1, local_ = -1, inner_ = -1;
  int stop_ = -1;  // eventfd: ends the relay
  std::thread thread_;
};

}  // namespace zun
