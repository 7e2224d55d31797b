// TLS on OpenSSL for zunmodem's listeners: the server's certificate and key (the
// sysop's files, or a self-signed pair made at first start like the SSH host key),
// reloaded on request so a renewed certificate is taken without a restart, and one
// connection's TLS over its non-blocking socket.
#pragma once
#include <sys/types.h>

#include <string>

struct ssl_ctx_st;
struct ssl_st;
struct bio_st;

namespace zun {

struct TlsServer {
  ssl_ctx_st* context = nullptr;  // new connections take the newest
  std::string cert_path, key_path;
};

// Loads cert_path and key_path (PEM). When made is allowed and neither file exists,
// makes a self-signed certificate (RSA 3072, ten years, the key mode 0600) there
// first. False with a reason; notice says what the sysop should know.
bool StartTlsServer(TlsServer& server, const std::string& cert_path, const std::string& key_path, bool make,
                    std::string& error, std::string& notice);
// Reads the files again; on failure the certificate in use stays, and error says why.
bool ReloadTlsServer(TlsServer& server, std::string& error);
void StopTlsServer(TlsServer& server);

// One connection's TLS, the server's side, over a non-blocking socket it does not own.
class TlsStream {
 public:
  TlsStream(TlsServer& server, int fd);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // Plain bytes in and out: Read gives the count, 0 when the peer closed, -1 when
  // nothing is there now, -2 on an error (note says which). Write likewise: how many
  // it took, -1 when the socket takes nothing now, -2 on an error.
  ssize_t Read(char* bytes, size_t count);
  ssize_t Write(const char* bytes, size_t count);
  // Sends our close_notify (once).
  void Shutdown();
  // The handshake is done.
  bool Established() const;
  // Sends what TLS has made and the socket did not take yet; false on an error.
  bool Drain();
  // TLS wants the socket writable (its own bytes wait to be sent).
  bool WantsWrite() const { return wants_write_ || !cipher_out_.empty(); }
  // Plain bytes decrypted and waiting inside TLS.
  bool HasPending() const;

  std::string note;

 private:
  ssize_t Result(int rc);
  // TLS writes into memory and the bytes leave in large sends, not one per record.
  void TakeCipher();
  ssl_st* ssl_ = nullptr;
  bio_st* out_ = nullptr;   // the memory TLS writes to (owned by ssl_)
  int fd_ = -1;
  std::string cipher_out_;  // TLS's bytes for the socket, not yet sent
  bool wants_write_ = false;
  bool shut_down_ = false;
};

// A connection's socket (non-blocking), through its TLS when it has one (tls may be
// null): the count, 0 when the peer closed (reading), -1 when nothing can move now,
// -2 on an error.
ssize_t ConnectionRead(int fd, TlsStream* tls, char* bytes, size_t count);
ssize_t ConnectionWrite(int fd, TlsStream* tls, const char* bytes, size_t count);

}  // namespace zun
