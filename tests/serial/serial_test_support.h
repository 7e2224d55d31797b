// Shared by the serial tests: a test peer on a port, the driver set up on it, and a
// way to wait for the interrupt handler.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "caller/wait_until.h"
#include "pc/com_backend_peer.h"
#include "pc/com_ports.h"
#include "pc/portio.h"
#include "serial/driver_state.h"
#include "serial/serial.h"

namespace zun {

// A port access from the program's side: it waits for a running handler and takes
// every pending interrupt first, so afterwards the handler has seen all the peer sent.
inline void SyncWithHandler(int port = 1) { PortIn(uint16_t(ComPortBase(port) + 7)); }

inline std::string TakeReceived() {
  std::string out;
  uint8_t byte;
  while (ComGetChar(&byte)) out.push_back(char(byte));
  return out;
}

// COM1 wired to a fresh peer, the other ports empty, the driver set up and closed.
class PeerPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComClose(false);
    for (int port = 2; port <= 4; ++port) AttachComBackend(port, nullptr);
    auto peer = std::make_unique<ComPeerBackend>();
    peer_ = peer.get();
    AttachComBackend(1, std::move(peer));
    ComConfigure(false, 0, false, false, false);
    ComSetDrainSkip(false);
  }
  void TearDown() override { ComClose(false); }

  // The driver with these queue sizes and flow controls, open on COM1 at 2400 8N1.
  void Open(int16_t receive_size = 0, int16_t send_size = 0, bool cts = false,
            bool dsr = false, bool xon = false) {
    ComConfigure(false, 0, cts, dsr, xon);
    ComInit(receive_size, send_size, 0, 0, 0);
    ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
    SyncWithHandler();
    peer_->TakeTransmitted();
  }

  ComPeerBackend* peer_ = nullptr;
};

}  // namespace zun
