// A line over TCP between machines: the line socket's frames (line_protocol.h) inside
// TLS 1.3 authenticated both ways by a pre-shared key, so a node on another machine
// reaches a zunmodem line as a local one does.
//
// The key file is the sysop's: hex digits (16 to 64 bytes of key), nothing else but
// white space, a regular file of the account that reads it and no other's (mode 600
// or stricter). Both ends load the same file; a peer without the key never gets past
// the handshake (there is no certificate to fall back on, so no handshake without it).
//
// After the handshake the node asks for its line by name, one text line:
//   "ZUNLINE <name>\n"  ->  "OK\n"  or  "NO <reason>\n"
// and from then on the connection carries the line socket's frames both ways, as the
// Unix socket would. A line's name is its socket file's name without ".sock".
//
// A TCP line address, as nodes and zunline take it: tls:HOST:PORT/NAME (HOST may be a
// bracketed IPv6 literal); the key file is ZUN_LINE_KEY's.
#pragma once
#include <openssl/ssl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zun {

struct LineKey {
  std::vector<uint8_t> bytes;
};

// Reads a key file (see above). False with a reason naming the file when it is missing,
// malformed or readable by others.
bool LoadLineKey(const std::string& path, LineKey& key, std::string& error);

struct TlsLineAddress {
  std::string host;
  std::string port;
  std::string line;  // the line's name
};

bool IsTlsLineAddress(const std::string& address);
bool ParseTlsLineAddress(const std::string& address, TlsLineAddress& out, std::string& error);

// A line's name from its socket path: the file name without a ".sock" ending.
std::string LineNameOfPath(const std::string& path);

// TLS 1.3 contexts that accept the PSK alone (no certificates, no tickets). Null with a
// reason when OpenSSL cannot make one. The key must outlive the context.
SSL_CTX* MakeLineTlsServerContext(const LineKey& key, std::string& error);
SSL_CTX* MakeLineTlsClientContext(const LineKey& key, std::string& error);

// TCP settings of a line connection: no Nagle delay, and a peer that vanishes without a
// word (a cable pulled, a machine gone) is noticed within about half a minute.
void SetLineTcpOptions(int fd);

// Runs a handshake on a non-blocking socket until done or deadline (RealNowUs): true
// once the peer proved it holds the key. The reason says what failed.
bool LineTlsAccept(SSL* ssl, int64_t deadline_us, std::string& error);
bool LineTlsConnect(SSL* ssl, int64_t deadline_us, std::string& error);
// One text line of at most max bytes through TLS, or writing one, within the deadline.
bool LineTlsReadLine(SSL* ssl, int fd, size_t max, int64_t deadline_us, std::string& line);
bool LineTlsWriteAll(SSL* ssl, int fd, const std::string& text, int64_t deadline_us);

// Blocks SIGPIPE on this thread while it lives, and takes back one raised meanwhile: TLS
// writes to a peer that went away are errors here, never the death of a node that does
// not ignore SIGPIPE (and whose children must not inherit it ignored). Every function
// here that writes holds one.
class SigpipeBlock {
 public:
  SigpipeBlock();
  ~SigpipeBlock();
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  bool was_blocked_ = false;
};

// How a relay ended.
enum class LineRelayEnd {
  kLocalClosed,   // the local end closed: TLS closed cleanly after what it sent
  kPeerClosed,    // the peer closed TLS cleanly
  kBroken,        // the TCP connection or TLS failed, or the peer vanished
  kStopped,       // the stop descriptor became readable
};

// Moves bytes both ways between a TLS connection (on non-blocking tcp_fd) and a local
// stream socket until one of them ends, then closes neither descriptor. With
// whole_frames, only complete line frames reach the local end, so something can be
// said after them when the TCP side breaks mid-frame. stop_fd may be -1.
LineRelayEnd RelayLineTls(SSL* ssl, int tcp_fd, int local_fd, int stop_fd, bool whole_frames);

// The node's end: a TCP line dialled, its line asked for, and a relay thread between
// the TLS connection and a local socket pair whose other end the caller uses as it would
// a line socket. Closing that end (CloseTlsLine) ends the connection cleanly.
struct TlsLineDial;
struct TlsLineHandle {
  int fd = -1;                          // the caller's end
  std::shared_ptr<TlsLineDial> dial;    // the relay behind it
};
bool DialTlsLine(const std::string& address, TlsLineHandle& handle, std::string& error);
// Closes the caller's end and waits (briefly) for the relay to say goodbye to the peer.
void CloseTlsLine(TlsLineHandle& handle);

}  // namespace zun
