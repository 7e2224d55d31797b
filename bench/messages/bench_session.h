// An in-process node for the message benchmarks: a temporary board directory that is
// the current directory and drive C:, node 2 with prompt k worded "P<k>?", a caller in
// record 1 of ZUN.USR, and that caller on COM1 through the in-process peer backend,
// which takes every byte the UART sends as soon as it is sent.
#pragma once
#include <cstdint>
#include <string>

#include "pc/com_backend_peer.h"

namespace zun {

constexpr const char* kBenchCallerName = "JOHN DOE";
constexpr int16_t kBenchCallerNumber = 1;

class BenchSession {
 public:
  BenchSession();
  ~BenchSession();
  BenchSession(const BenchSession&) = delete;
  BenchSession& operator=(const BenchSession&) = delete;

  const std::string& path() const { return path_; }
  bool ok() const { return ok_; }
  // Names are host paths relative to the board ("TEXT/TEXT.0").
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

  ComPeerBackend& peer() { return *peer_; }
  // Everything sent to the caller and not yet taken, once the send queue is empty.
  std::string TakeSent();

 private:
  std::string path_;
  std::string old_dir_;
  ComPeerBackend* peer_ = nullptr;
  bool ok_ = false;
};

}  // namespace zun
