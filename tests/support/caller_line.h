// The caller's end of the line: the in-process peer backend on a port, with the node's
// serial driver open on it as during a call.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pc/com_backend.h"
#include "pc/com_backend_peer.h"

namespace zun {

// Wires backend to port and opens the driver there at speed, 8N1. The driver is set up
// (no speed lock, no flow control, default queues) once per process, as at start-up.
void OpenTestDriver(int port, std::unique_ptr<ComBackend> backend, int32_t speed);
// Closes the driver, dropping DTR, and unplugs the port's backend.
void CloseTestDriver(int port);

class CallerLine {
 public:
  void Connect(int port = 1, int32_t speed = 2400);
  void Disconnect();
  bool connected() const { return peer_ != nullptr; }
  ComPeerBackend& peer() { return *peer_; }

  // Everything sent to the caller since the last call, once the send queue is empty.
  std::string Received();
  // The caller types the bytes; returns when the driver has queued all of them.
  void Type(const std::string& bytes);
  // The modem loses the carrier; returns when the driver has seen it go.
  void DropCarrier();

 private:
  ComPeerBackend* peer_ = nullptr;
  int port_ = 1;
};

}  // namespace zun
