// The caller's line for COMMAND.COM's programs: the node's own serial driver, which
// stays installed while they run, so it takes the line back with whatever the caller
// typed after the program ended still in its queue.
#include "external/external.h"
#include "node/node.h"
#include "pc/clock.h"
#include "serial/serial.h"

namespace zun {
namespace {

constexpr int kAfterTransferMs = 500;

bool TakeFromCaller(std::string& data, size_t max) {
  size_t had = data.size();
  data.resize(had + max);
  data.resize(had + ComReceiveSome(reinterpret_cast<uint8_t*>(data.data() + had), max));
  return true;
}

void GiveBackToCaller(const std::string& bytes) {
  ComGiveBack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

long SendToCaller(const char* bytes, size_t count) {
  return long(ComSendSome(reinterpret_cast<const uint8_t*>(bytes), count));
}

void HoldReceived(bool hold) {
  if (hold)
    ComBridgeBegin();
  else
    ComBridgeEnd();
}

const ChildLine& CallerLine() {
  static const ChildLine line = [] {
    ChildLine l;
    l.receive = TakeFromCaller;
    l.send = SendToCaller;
    l.carrier = ComCarrier;
    l.drain_output = ComDrainOutput;
    l.hold_received = HoldReceived;
    l.give_back = GiveBackToCaller;
    return l;
  }();
  return line;
}

// A protocol program's leftovers are the protocol's (a late ZRINIT, the "OO"), not keys
// for the node: they fall.
const ChildLine& TransferLine() {
  static const ChildLine line = [] {
    ChildLine l = CallerLine();
    l.give_back = nullptr;
    return l;
  }();
  return line;
}

}  // namespace

ChildIo SessionChildIo() { return LocalSession ? ChildIo{} : ChildIo{&CallerLine()}; }

CommandComResult RunSessionCommand(const std::string& tail) { return RunCommandCom(tail, SessionChildIo()); }

CommandComResult RunSessionTransfer(const std::string& tail) {
  ChildIo io = SessionChildIo();
  if (io.line) io.line = &TransferLine();
  io.show_output = false;
  CommandComResult result = RunCommandCom(tail, io);
  // The caller's protocol program reads its last bytes ("OO") in one gulp with what
  // follows them: it gets a moment to end before the node speaks again, or the first
  // words after the transfer would vanish into it.
  if (io.line) DelayMs(kAfterTransferMs);
  return result;
}

}  // namespace zun
