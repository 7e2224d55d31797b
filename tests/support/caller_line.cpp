#include "support/caller_line.h"

#include <chrono>
#include <thread>

#include "caller/wait_until.h"
#include "pc/com_ports.h"
#include "serial/serial.h"

namespace zun {
namespace {

template <typename Done>
void WaitFor(Done done) {
  WaitUntil(done, 1000);
}

}  // namespace

void OpenTestDriver(int port, std::unique_ptr<ComBackend> backend, int32_t speed) {
  AttachComBackend(port, std::move(backend));
  static bool initialised = [] {
    ComConfigure(false, 0, false, false, false);
    ComInit(0, 0, 0, 0, 0);
    return true;
  }();
  (void)initialised;
  ComOpen(port, speed, 'N', 8, 1);
}

void CloseTestDriver(int port) {
  ComClose(true);
  AttachComBackend(port, nullptr);
}

void CallerLine::Connect(int port, int32_t speed) {
  auto peer = std::make_unique<ComPeerBackend>();
  peer_ = peer.get();
  port_ = port;
  OpenTestDriver(port, std::move(peer), speed);
}

void CallerLine::Disconnect() {
  if (!peer_) return;
  CloseTestDriver(port_);
  peer_ = nullptr;
}

std::string CallerLine::Received() {
  if (!peer_) return "";
  ComDrainOutput();
  std::string got = peer_->TakeTransmitted();
  while (peer_->WaitTransmitted(1, 30)) got += peer_->TakeTransmitted();
  return got;
}

void CallerLine::Type(const std::string& bytes) {
  peer_->Send(bytes);
  WaitFor([&] { return peer_->PendingReceive() == 0 && ComCharReady(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last byte's interrupt
}

void CallerLine::DropCarrier() {
  peer_->SetLines(kComLineCts | kComLineDsr);
  WaitFor([] { return !ComCarrier(); });
}

}  // namespace zun
