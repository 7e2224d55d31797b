// A caller over TLS on 127.0.0.1 (any certificate taken), for the TLS listeners' tests:
// what TcpCaller is for the plain ones.
#pragma once
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace zun {

class TlsCaller {
 public:
  TlsCaller() = default;
  ~TlsCaller();
  TlsCaller(const TlsCaller&) = delete;
  TlsCaller& operator=(const TlsCaller&) = delete;

  // Connects and finishes the handshake within timeout_ms.
  bool Connect(int port, int timeout_ms = 5000);
  bool Send(const std::string& bytes);
  // Reads until the text has come after the last expected text, and moves past it.
  bool Expect(const std::string& text, int timeout_ms = 5000);
  // Reads until the far end closes (true) or the time is up.
  bool WaitClosed(int timeout_ms = 5000);
  void Drain(int ms);
  bool closed() const { return closed_; }
  const std::string& received() const { return received_; }
  std::string Unread() const { return received_.substr(cursor_); }

 private:
  // Reads what comes within timeout_ms; false when nothing did.
  bool ReadSome(int timeout_ms);
  // Waits until the socket is ready for what the last TLS call wanted.
  bool WaitFor(int ssl_error, int timeout_ms);
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  bool closed_ = false;
  std::string received_;
  size_t cursor_ = 0;
};

}  // namespace zun
