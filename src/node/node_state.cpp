#include "node/node_state.h"

#include <cstring>

#include "node/command_line.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/bytes.h"

namespace zun {

NodeStateRecord NodeState;

void PackNodeState(const NodeStateRecord& s, uint8_t* b) {
  std::memset(b, 0, kNodeStateSize);
  b[0] = s.PrinterToggle ? 1 : 0;
  b[1] = s.AvailableToggle ? 1 : 0;
  b[2] = s.AlarmToggle ? 1 : 0;
  b[3] = 0;
  PutI16(b + 4, s.CallCount);
  PutPString(b + 6, 40, s.LastCaller);
  PutPString(b + 47, 8, s.LastCallDate);
  PutPString(b + 56, 8, s.LastCallTime);
}

NodeStateRecord UnpackNodeState(const uint8_t* b) {
  NodeStateRecord s;
  s.PrinterToggle = b[0] != 0;
  s.AvailableToggle = b[1] != 0;
  s.AlarmToggle = b[2] != 0;
  s.CallCount = GetI16(b + 4);
  s.LastCaller = GetPString(b + 6, 40);
  s.LastCallDate = GetPString(b + 47, 8);
  s.LastCallTime = GetPString(b + 56, 8);
  s.KeyboardLock = false;
  return s;
}

namespace {
std::string StateFileName() { return "ZUN" + NodeSuffix + ".REC"; }
}  // namespace

void SaveNodeState() {
  uint8_t bytes[kNodeStateSize];
  PackNodeState(NodeState, bytes);
  if (!ReplaceFile(StateFileName(), std::string(reinterpret_cast<char*>(bytes), sizeof bytes)))
    RuntimeError(kRuntimeErrorWriteFault);
}

void LoadNodeState() {
  uint8_t bytes[kNodeStateSize];
  DosFile f = DosOpen(StateFileName(), "rb");
  size_t got = 0;
  if (f) {
    got = std::fread(bytes, 1, sizeof bytes, f);
  }
  NodeState = got == sizeof bytes ? UnpackNodeState(bytes) : NodeStateRecord{};
  NodeState.KeyboardLock = false;
}

}  // namespace zun
