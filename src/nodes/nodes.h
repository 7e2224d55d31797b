// What the multi-node status offers: each node's status file D:\STATUS.<node> (with
// /MU) saying who is on line and what they do, and the list of active nodes.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

constexpr size_t kNodeStatusSize = 164;

struct NodeStatusRecord {
  std::string Name;      // the caller on line, at most 40
  std::string Activity;  // at most 40
  std::string From;      // at most 40
  std::string Computer;  // at most 40
};

void PackNodeStatus(const NodeStatusRecord& status, uint8_t* bytes);
NodeStatusRecord UnpackNodeStatus(const uint8_t* bytes);

// Records the activity with the current caller's name, place and computer; with /MU
// the node's status file is replaced by the record.
void WriteNodeStatus(const std::string& activity);
// Sends the list of nodes 1-10 that have a status file; nothing without /MU.
void ListActiveNodes();

}  // namespace zun
