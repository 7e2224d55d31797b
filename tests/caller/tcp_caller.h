// A caller over TCP (127.0.0.1 unless told), for the tests and the benchmarks (no GoogleTest
// here). Everything that arrives is kept in received(); a cursor marks the end of the
// last expected text, so a dialogue reads the answers in order.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zun {

class TcpCaller {
 public:
  TcpCaller() = default;
  explicit TcpCaller(int port) { Connect(port); }
  ~TcpCaller() { Close(); }
  TcpCaller(const TcpCaller&) = delete;
  TcpCaller& operator=(const TcpCaller&) = delete;

  bool Connect(int port);  // on 127.0.0.1
  bool Connect(const std::string& address, int port);  // a numeric IPv4 or IPv6 address
  // Calls until a line rings: a call refused as busy (no line's DTR is up yet) is tried
  // again for up to timeout_ms.
  bool Dial(int port, int timeout_ms = 5000);
  // Takes over a connection opened elsewhere (a telnet relay's local end), and closes it
  // when done.
  void Adopt(int fd);
  void Close();
  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The far end closed the connection.
  bool closed() const { return closed_; }
  // Reads one byte at a time, so nothing after an expected text leaves the socket: a
  // protocol program that takes the connection over next finds its first bytes there.
  void ReadExactly() { read_size_ = 1; }

  void Send(const std::string& bytes);

  // Everything that arrived, and the part after the last expected text.
  const std::string& received() const { return received_; }
  std::string Unread() const { return received_.substr(cursor_); }
  // Reads until the text has come after the last expected text, and moves past it.
  bool Expect(const std::string& text, int timeout_ms = 5000);
  // The same, and the moment the read that completed the text returned.
  bool ExpectAt(const std::string& text, std::chrono::steady_clock::time_point& arrived,
                int timeout_ms = 5000);
  // Reads until one of the texts has come after the last expected text: the index of
  // the one that stands first (the cursor moves past it), or -1 when none came in time.
  int ExpectAny(const std::vector<std::string>& texts, int timeout_ms = 5000);
  // Forgets what arrived (a benchmark's long output need not pile up).
  void Clear() {
    received_.clear();
    cursor_ = 0;
  }
  // Reads until the text has come anywhere in what arrived.
  bool WaitFor(const std::string& text, int timeout_ms = 5000);
  // Where the text stands after the last expected text, reading for at most
  // timeout_ms; npos when it has not come.
  size_t Find(const std::string& text, int timeout_ms);
  void SkipTo(size_t position) { cursor_ = position; }
  void SkipUnread() { cursor_ = received_.size(); }
  // Reads until the far end closes (true) or the time is up.
  bool WaitClosed(int timeout_ms = 5000);
  // Reads whatever arrives for ms.
  void Drain(int ms);

 private:
  // One read, waiting at most timeout_ms; false when nothing came.
  bool ReadSome(int timeout_ms);
  int fd_ = -1;
  bool closed_ = false;
  size_t read_size_ = 65536;
  std::string received_;
  size_t cursor_ = 0;
};

// Calls until the board answers with answered_text (its first screen, so the board is
// ready): a connection refused, a busy or silent line, or a refusal for the address's
// calls a minute is tried again. The tries are spaced ever wider (to 6 s), so that they
// themselves stay under that limit, and a refusal for it is waited out. nullptr when no
// call was answered within timeout_ms.
std::unique_ptr<TcpCaller> CallUntilAnswered(int port, const std::string& answered_text, int timeout_ms);

struct ProgramRun {
  int exit_code = -1;  // -1: it did not end in time (and was killed)
  double seconds = 0;  // from the start to its end, wall time
};

// Runs argv in directory with the call (fd) as its standard input and output and its
// standard error in directory/log_name: the caller's protocol program (rz, sz).
ProgramRun RunOnCall(int fd, const std::string& directory, const std::vector<std::string>& argv,
                     const std::string& log_name, int timeout_ms);

}  // namespace zun
