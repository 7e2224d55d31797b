// Shared by the host backends of a serial port (line_backend.cpp, serial_backend.cpp):
// the received bytes the UART takes one by one, and queued bytes written to a
// descriptor that never blocks.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zun {

constexpr size_t kReceiveHoldBytes = 16384;   // received bytes held before reading pauses
constexpr size_t kTransmitHoldBytes = 65536;  // unsent bytes before the UART must wait

class HostReceiveQueue {
 public:
  // Reading from the host pauses while this holds.
  bool Full() const { return bytes_.size() >= kReceiveHoldBytes; }
  void Append(const char* data, size_t size) { bytes_.append(data, size); }
  // Bytes taken and given back: they come first again.
  void Prepend(const char* data, size_t size) {
    bytes_ = std::string(data, size) + bytes_.substr(pos_);
    pos_ = 0;
  }
  // The next byte for the UART; false when none waits. Taking the last byte of a full
  // queue wakes the poller, as reading may resume.
  bool Take(uint8_t* byte);
  // Drops every byte waiting (a call that ended); reading resumes.
  void Clear();

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// One write to the descriptor: write(2) for a device, send(2) for a socket.
using HostWriteFn = ssize_t (*)(int fd, const void* data, size_t size);

// Writes what fd takes now from the front of pending and drops it from there. False
// when a write failed or took nothing (errno says why; pending is left for the caller
// to give up with the connection).
bool WritePending(int fd, std::string& pending, HostWriteFn write_some);

// Waits until fd takes more bytes; false when deadline_us (on RealNowUs) passes first.
bool WaitWritable(int fd, int64_t deadline_us);

}  // namespace zun
