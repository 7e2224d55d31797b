// The caller's line for COMMAND.COM's programs: the node's own serial driver, which
// stays installed while they run, so it takes the line back with whatever the caller
// typed after the program ended still in its queue.
#include "external/external.h"
#include "node/node.h"
#include "serial/serial.h"

namespace zun {
namespace {

bool TakeCallerByte(uint8_t* byte) { return ComGetChar(byte); }
void SendToCaller(const std::string& bytes) { ComSendString(bytes); }
bool CallerCarrier() { return ComCarrier(); }
void DrainToCaller() { ComDrainOutput(); }

const ChildLine kCallerLine{TakeCallerByte, SendToCaller, CallerCarrier, DrainToCaller};

}  // namespace

ChildIo SessionChildIo() { return LocalSession ? ChildIo{} : ChildIo{&kCallerLine}; }

CommandComResult RunSessionCommand(const std::string& tail) { return RunCommandCom(tail, SessionChildIo()); }

}  // namespace zun
