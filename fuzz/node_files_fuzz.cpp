// A node's own files read back at start and during a call: ZUN1.REC (the node state),
// D:STATUS.<n> of other nodes (the list of active nodes) and D:MESSAGE.1 (node messages
// shown at the prompts). The state and a status record rebuild to the same bytes, and
// the node keeps running or ends through its one exit path (a log-off request ends it).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_node.h"
#include "messages/messages.h"
#include "node/node_state.h"
#include "nodes/nodes.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = InputParts(data, size, 3);
  FuzzNode node({"/MU"});
  WriteScratchFile("ZUN1.REC", parts[0]);
  WriteScratchFile("STATUS.2", parts[1]);
  WriteScratchFile("MESSAGE.1", parts[2]);
  try {
    LoadNodeState();
    FuzzCheck(!NodeState.KeyboardLock, "the keyboard lock survived a load");
    FuzzCheck(NodeState.LastCaller.size() <= 40 && NodeState.LastCallDate.size() <= 8 &&
                  NodeState.LastCallTime.size() <= 8,
              "a node state text wider than its field");
    CheckRebuilds<kNodeStateSize>(NodeState, PackNodeState, UnpackNodeState,
                                  "the node state does not rebuild");
    if (parts[1].size() >= kNodeStatusSize) {
      NodeStatusRecord status =
          UnpackNodeStatus(reinterpret_cast<const uint8_t*>(parts[1].data()));
      CheckRebuilds<kNodeStatusSize>(status, PackNodeStatus, UnpackNodeStatus,
                                     "a node status does not rebuild");
    }
    ListActiveNodes();
    CheckNodeMessages();
  } catch (const NodeEnded&) {
  }
  return 0;
}
