// An in-process backend whose far end is driven by code: tests (and tools) put bytes
// and modem-status lines on the port and see what the UART transmitted, its MCR
// outputs and its speed and framing. Every method is safe from any thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <string>

#include "pc/com_backend.h"

namespace zun {

class ComPeerBackend final : public ComBackend {
 public:
  explicit ComPeerBackend(uint8_t lines = kComLineCts | kComLineDsr | kComLineDcd);

  // The far end's side.
  void Send(const std::string& bytes);  // bytes for the UART to receive
  void SetLines(uint8_t lines);         // kComLine* bits
  void SignalLineErrors(uint8_t lsr_bits);
  std::string TakeTransmitted();
  // Waits until at least count bytes were transmitted and not yet taken.
  bool WaitTransmitted(size_t count, int timeout_ms);
  size_t PendingReceive();  // sent bytes the UART has not taken yet
  uint8_t Outputs();        // kComOut* bits as last set (0 before the first MCR write)
  int ControlCount();       // Control calls so far
  ComLineSettings Settings();
  // Refuse to take transmitted bytes while more than limit are untaken (backpressure).
  void SetTransmitLimit(size_t limit);

  // ComBackend (device lock held).
  void Attach(ComBackendSink* sink) override;
  bool Read(uint8_t* byte) override;
  void Unread(const uint8_t* bytes, size_t count) override;
  bool Write(uint8_t byte) override;
  uint8_t Status() override;
  void Control(uint8_t outputs) override;
  void Configure(const ComLineSettings& settings) override;

 private:
  ComBackendSink* sink_ = nullptr;
  std::string receive_;
  size_t receive_pos_ = 0;
  std::string transmitted_;
  size_t transmit_limit_ = SIZE_MAX;
  bool refused_ = false;
  uint8_t lines_;
  uint8_t outputs_ = 0;
  int control_count_ = 0;
  ComLineSettings settings_;
  std::condition_variable transmitted_cv_;
};

}  // namespace zun
