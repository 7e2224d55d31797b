#include "modem/tls_stream.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

namespace zun {

namespace {

std::string OpenSslError() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;

// Written under a private umask to a new name and renamed into place: never readable by
// others, never half written.
bool WritePem(const std::string& path, bool secret, const std::function<int(FILE*)>& write) {
  std::string temporary = path + ".new";
  mode_t old_mask = umask(secret ? 077 : 022);
  FILE* f = fopen(temporary.c_str(), "w");
  umask(old_mask);
  if (!f) return false;
  bool ok = write(f) == 1;
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool MakeSelfSigned(const std::string& cert_path, const std::string& key_path, std::string& error) {
  KeyPtr key(EVP_RSA_gen(3072));
  CertPtr cert(X509_new());
  if (!key || !cert) {
    error = "cannot make a TLS key: " + OpenSslError();
    return false;
  }
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  FILE* random = fopen("/dev/urandom", "rb");
  bool have_serial = random && fread(serial, 1, sizeof serial, random) == sizeof serial;
  if (random) fclose(random);
  serial[0] &= 0x7f;  // positive
  BIGNUM* number = have_serial ? BN_bin2bn(serial, sizeof serial, nullptr) : nullptr;
  if (!number) {
    error = "cannot make a certificate serial number";
    return false;
  }
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 366 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zunmodem"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) {
    error = "cannot sign the TLS certificate: " + OpenSslError();
    return false;
  }
  if (!WritePem(key_path, true, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      }) ||
      !WritePem(cert_path, false, [&](FILE* f) { return PEM_write_X509(f, cert.get()); })) {
    unlink(key_path.c_str());
    error = "cannot write the TLS certificate " + cert_path + " and key " + key_path;
    return false;
  }
  return true;
}

SSL_CTX* LoadContext(const std::string& cert_path, const std::string& key_path, std::string& error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) {
    error = "cannot start TLS: " + OpenSslError();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
  if (SSL_CTX_use_certificate_chain_file(ctx, cert_path.c_str()) != 1) {
    error = "cannot read the TLS certificate " + cert_path + ": " + OpenSslError();
  } else if (SSL_CTX_use_PrivateKey_file(ctx, key_path.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "cannot read the TLS key " + key_path + ": " + OpenSslError();
  } else if (SSL_CTX_check_private_key(ctx) != 1) {
    error = "the TLS key " + key_path + " does not belong to the certificate " + cert_path;
  } else {
    return ctx;
  }
  SSL_CTX_free(ctx);
  return nullptr;
}

}  // namespace

bool StartTlsServer(TlsServer& server, const std::string& cert_path, const std::string& key_path, bool make,
                    std::string& error, std::string& notice) {
  struct stat st;
  bool cert_there = stat(cert_path.c_str(), &st) == 0;
  bool key_there = stat(key_path.c_str(), &st) == 0;
  if (make && !cert_there && !key_there) {
    if (!MakeSelfSigned(cert_path, key_path, error)) return false;
    notice = "made a self-signed TLS certificate " + cert_path + " (key " + key_path + ")";
  } else if (key_there && (st.st_mode & 077)) {
    notice = "the TLS key " + key_path + " may be read by others: chmod 600 it";
  }
  server.cert_path = cert_path;
  server.key_path = key_path;
  server.context = LoadContext(cert_path, key_path, error);
  return server.context != nullptr;
}

bool ReloadTlsServer(TlsServer& server, std::string& error) {
  SSL_CTX* fresh = LoadContext(server.cert_path, server.key_path, error);
  if (!fresh) return false;
  // Connections made before keep the context they hold a reference to.
  SSL_CTX_free(server.context);
  server.context = fresh;
  return true;
}

void StopTlsServer(TlsServer& server) {
  if (server.context) SSL_CTX_free(server.context);
  server.context = nullptr;
}

TlsStream::TlsStream(TlsServer& server, int fd) : fd_(fd) {
  ssl_ = SSL_new(server.context);
  BIO* in = BIO_new_socket(fd, BIO_NOCLOSE);
  out_ = BIO_new(BIO_s_mem());
  if (ssl_ && in && out_) {
    SSL_set_bio(ssl_, in, out_);
    SSL_set_accept_state(ssl_);
  } else {
    if (in) BIO_free(in);
    if (out_) BIO_free(out_);
    out_ = nullptr;
    if (ssl_) SSL_free(ssl_);
    ssl_ = nullptr;
    note = "tls: cannot take the connection: " + OpenSslError();
  }
}

TlsStream::~TlsStream() {
  if (ssl_) SSL_free(ssl_);
}

ssize_t TlsStream::Result(int rc) {
  int reason = SSL_get_error(ssl_, rc);
  wants_write_ = reason == SSL_ERROR_WANT_WRITE;
  switch (reason) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      ERR_clear_error();
      return -1;
    case SSL_ERROR_ZERO_RETURN:
      return 0;
    case SSL_ERROR_SYSCALL:
      if (errno == EAGAIN || errno == EINTR) return -1;
      ERR_clear_error();
      return 0;  // the connection went without a close_notify: gone all the same
    default:
      note = "tls: " + OpenSslError();
      return -2;
  }
}

void TlsStream::TakeCipher() {
  char* data = nullptr;
  long n = BIO_get_mem_data(out_, &data);
  if (n > 0) cipher_out_.append(data, size_t(n));
  (void)BIO_reset(out_);
}

bool TlsStream::Drain() {
  if (!ssl_) return false;
  TakeCipher();
  while (!cipher_out_.empty()) {
    ssize_t n = send(fd_, cipher_out_.data(), cipher_out_.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0) return false;
    cipher_out_.erase(0, size_t(n));
  }
  return true;
}

ssize_t TlsStream::Read(char* bytes, size_t count) {
  if (!ssl_) return -2;
  ERR_clear_error();
  size_t got = 0;
  int rc = SSL_read_ex(ssl_, bytes, count, &got);
  ssize_t result = rc == 1 ? ssize_t(got) : Result(rc);
  if (rc == 1) wants_write_ = false;
  // The handshake's answers, a key update's: made while reading.
  if (!Drain()) return -2;
  return result;
}

ssize_t TlsStream::Write(const char* bytes, size_t count) {
  if (!ssl_) return -2;
  if (count == 0) return 0;
  // What TLS made before goes first; meanwhile the caller's socket holds the rest back.
  if (!Drain()) return -2;
  if (!cipher_out_.empty()) return -1;
  constexpr size_t kWriteBytes = 256 * 1024;
  ERR_clear_error();
  size_t put = 0;
  int rc = SSL_write_ex(ssl_, bytes, count < kWriteBytes ? count : kWriteBytes, &put);
  ssize_t result = rc == 1 ? ssize_t(put) : Result(rc);
  if (rc == 1) wants_write_ = false;
  if (!Drain()) return -2;
  return result;
}

void TlsStream::Shutdown() {
  if (!ssl_ || shut_down_ || !SSL_is_init_finished(ssl_)) return;
  shut_down_ = true;
  ERR_clear_error();
  SSL_shutdown(ssl_);
  ERR_clear_error();
  Drain();
}

bool TlsStream::Established() const { return ssl_ && SSL_is_init_finished(ssl_); }

bool TlsStream::HasPending() const { return ssl_ && SSL_pending(ssl_) > 0; }

ssize_t ConnectionRead(int fd, TlsStream* tls, char* bytes, size_t count) {
  if (tls) return tls->Read(bytes, count);
  for (;;) {
    ssize_t n = recv(fd, bytes, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
    return n < 0 ? -2 : n;
  }
}

ssize_t ConnectionWrite(int fd, TlsStream* tls, const char* bytes, size_t count) {
  if (tls) return tls->Write(bytes, count);
  for (;;) {
    ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
    return n < 0 ? -2 : n;
  }
}

}  // namespace zun
