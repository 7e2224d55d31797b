// Caller bytes on the line, through the UART, the interrupt-driven serial driver and
// the caller's byte handling (echo, rub-out, the parity switch) into InputLine: every
// line returned fits the input width and holds no line end, and every line typed comes
// back.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_node.h"
#include "node/session.h"
#include "pc/com_backend_peer.h"
#include "pc/clock.h"
#include "pc/com_ports.h"
#include "pc/idle.h"
#include "serial/serial.h"
#include "term/input_internal.h"
#include "term/term.h"

using namespace zun;

namespace {

// Fits the driver's receive queue with room to spare, so no byte is lost to overflow.
constexpr size_t kMostBytes = 400;

// Every input on a line of its own: what an input left behind (a port closed by the
// node's end, bytes not taken, the 7-bit parity switch) must not be the next one's start.
ComPeerBackend* FreshLine() {
  static const bool configured = [] {
    ComConfigure(false, 0, false, false, false);
    ComInit(0, 0, 0, 0, 0);
    return true;
  }();
  (void)configured;
  ComClose(false);
  auto backend = std::make_unique<ComPeerBackend>();
  ComPeerBackend* peer = backend.get();
  AttachComBackend(1, std::move(backend));
  ComOpen(1, 115200, 'N', 8, 1);  // the fastest line: bytes take their time on the wire
  return peer;
}

// Whether a line's worth of input waits. The wire runs on the emulated clock, as the
// node's waits do (IdleWait returns as soon as a device reports a byte): the last byte
// on its way through the UART and the interrupt comes within a few character times
// plus the hand-over between threads (kSettleMs, about a millisecond of real time on
// the fuzz targets' clock). Bytes the peer still holds are waited for much longer: a
// wire that stops taking them is a fault the caller of this sees.
bool InputWaiting(ComPeerBackend* peer) {
  constexpr int64_t kSettleMs = 600;
  constexpr int64_t kStuckMs = 30000;
  size_t pending = peer->PendingReceive();
  int64_t moved_at = ClockMs();
  while (!ComCharReady()) {
    if (size_t now = peer->PendingReceive(); now != pending) {
      pending = now;
      moved_at = ClockMs();
    }
    if (ClockMs() - moved_at > (pending > 0 ? kStuckMs : kSettleMs)) return false;
    IdleWait(1);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNode node;
  ComPeerBackend* peer = FreshLine();
  LocalSession = false;
  std::string bytes(reinterpret_cast<const char*>(data), std::min(size, kMostBytes));
  peer->Send(bytes + "\r");
  bool ended = false;
  size_t lines = 0;
  // Each line takes a byte or the sysop's Enter: a bound against a loop that never ends.
  const size_t most_lines = 4 * bytes.size() + 8;
  try {
    for (; lines < most_lines && InputWaiting(peer); ++lines) {
      std::string line = InputLine("?");
      FuzzCheck(line.size() <= kInputLineMax, "a line wider than the input");
      FuzzCheck(line.find('\r') == std::string::npos, "a line end inside a line");
      peer->TakeTransmitted();
    }
  } catch (const NodeEnded&) {
    ended = true;  // a key that ends the session (the sysop's Enter at an ending prompt)
  }
  FuzzCheck(ended || lines == most_lines || peer->PendingReceive() == 0, "typed bytes never reached the program");
  peer->TakeTransmitted();
  LocalSession = true;
  return 0;
}
