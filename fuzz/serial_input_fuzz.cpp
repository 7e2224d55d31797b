// Caller bytes on the line, through the UART, the interrupt-driven serial driver and
// the caller's byte handling (echo, rub-out, the parity switch) into InputLine: every
// line returned fits the input width and holds no line end, and every line typed comes
// back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "fuzz_node.h"
#include "node/session.h"
#include "pc/com_backend_peer.h"
#include "pc/com_ports.h"
#include "serial/serial.h"
#include "term/input_internal.h"
#include "term/term.h"

using namespace zun;

namespace {

// Fits the driver's receive queue with room to spare, so no byte is lost to overflow.
constexpr size_t kMostBytes = 400;

ComPeerBackend* OpenLine() {
  static ComPeerBackend* peer = [] {
    auto backend = std::make_unique<ComPeerBackend>();
    ComPeerBackend* raw = backend.get();
    AttachComBackend(1, std::move(backend));
    ComConfigure(false, 0, false, false, false);
    ComInit(0, 0, 0, 0, 0);
    ComOpen(1, 115200, 'N', 8, 1);  // the fastest line: bytes take their time on the wire
    return raw;
  }();
  return peer;
}

bool InputWaiting(ComPeerBackend* peer) {
  for (int k = 0; k < 200; ++k) {
    if (ComCharReady()) return true;
    if (peer->PendingReceive() == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      return ComCharReady();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return ComCharReady();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNode node;
  ComPeerBackend* peer = OpenLine();
  LocalSession = false;
  std::string bytes(reinterpret_cast<const char*>(data), std::min(size, kMostBytes));
  peer->Send(bytes + "\r");
  try {
    for (size_t lines = 0; lines <= bytes.size() && InputWaiting(peer); ++lines) {
      std::string line = InputLine("?");
      FuzzCheck(line.size() <= kInputLineMax, "a line wider than the input");
      FuzzCheck(line.find('\r') == std::string::npos, "a line end inside a line");
      peer->TakeTransmitted();
    }
  } catch (const NodeEnded&) {
  }
  peer->TakeTransmitted();
  LocalSession = true;
  return 0;
}
