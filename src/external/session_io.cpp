// The caller's line for COMMAND.COM's programs: the node's own serial driver, which
// stays installed while they run, so it takes the line back with whatever the caller
// typed after the program ended still in its queue.
#include "external/external.h"
#include "node/node.h"
#include "serial/serial.h"

namespace zun {
namespace {

bool TakeFromCaller(std::string& data, size_t max) {
  uint8_t byte;
  for (size_t n = 0; n < max && ComGetChar(&byte); ++n) data.push_back(char(byte));
  return true;
}

long SendToCaller(const char* bytes, size_t count) {
  ComSendString(std::string(bytes, count));
  return long(count);
}

const ChildLine& CallerLine() {
  static const ChildLine line = [] {
    ChildLine l;
    l.receive = TakeFromCaller;
    l.send = SendToCaller;
    l.carrier = ComCarrier;
    l.drain_output = ComDrainOutput;
    return l;
  }();
  return line;
}

}  // namespace

ChildIo SessionChildIo() { return LocalSession ? ChildIo{} : ChildIo{&CallerLine()}; }

CommandComResult RunSessionCommand(const std::string& tail) { return RunCommandCom(tail, SessionChildIo()); }

}  // namespace zun
