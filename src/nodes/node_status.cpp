#include <cstring>

#include "node/current_user.h"
#include "node/node.h"
#include "nodes/nodes.h"
#include "pc/dosfs.h"
#include "shared/bytes.h"

namespace zun {
namespace {
NodeStatusRecord node_status;
}

void PackNodeStatus(const NodeStatusRecord& s, uint8_t* b) {
  std::memset(b, 0, kNodeStatusSize);
  PutPString(b + 0, 40, s.Name);
  PutPString(b + 41, 40, s.Activity);
  PutPString(b + 82, 40, s.From);
  PutPString(b + 123, 40, s.Computer);
}

NodeStatusRecord UnpackNodeStatus(const uint8_t* b) {
  NodeStatusRecord s;
  s.Name = GetPString(b + 0, 40);
  s.Activity = GetPString(b + 41, 40);
  s.From = GetPString(b + 82, 40);
  s.Computer = GetPString(b + 123, 40);
  return s;
}

void WriteNodeStatus(const std::string& activity) {
  node_status.Activity = activity;
  node_status.Name = CurrentUser.Name;
  node_status.From = CurrentUser.From;
  node_status.Computer = CurrentUser.Computer;
  if (activity == "Waiting for a Call") {
    node_status.Name.clear();
    node_status.From.clear();
    node_status.Computer.clear();
  }
  if (!HasSwitch("/MU")) return;
  uint8_t bytes[kNodeStatusSize];
  PackNodeStatus(node_status, bytes);
  // The whole record replaces the old file at once, so another node never reads half.
  // On a full disk the old record stays: what the others see is a moment late, and the
  // call goes on to the save that tells the caller what could not be kept.
  ReplaceFile("D:\\STATUS." + std::to_string(NodeNumber), std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
}

}  // namespace zun
