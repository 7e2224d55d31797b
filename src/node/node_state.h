// The node's persistent toggles, call count and last caller (ZUN<suffix>.REC, 65 bytes),
// and the node's activity log AUDIT<first parameter>.TXT.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

constexpr size_t kNodeStateSize = 65;

struct NodeStateRecord {
  bool PrinterToggle = false;
  bool AvailableToggle = false;
  bool AlarmToggle = false;
  bool KeyboardLock = false;  // never saved; off after every load
  int16_t CallCount = 0;
  std::string LastCaller;    // at most 40
  std::string LastCallDate;  // at most 8, as DateStr
  std::string LastCallTime;  // at most 8, as TimeStr
};

extern NodeStateRecord NodeState;

void PackNodeState(const NodeStateRecord& state, uint8_t* bytes);
NodeStateRecord UnpackNodeState(const uint8_t* bytes);

// Replaces ZUN<suffix>.REC with the record (a new file renamed over the old one);
// a failure is the run-time I/O error report.
void SaveNodeState();
// Reads ZUN<suffix>.REC; a missing or short file gives all toggles off, count 0 and
// empty texts. KeyboardLock is off afterwards either way.
void LoadNodeState();

// The activity log: opened once for appending (created when it cannot be appended to),
// 1024 bytes buffered, every line cut to 80 characters and ended by CR LF.
void OpenActivityLog(const std::string& name);
void LogLine(const std::string& text);
void FlushLog();
// Flushes and closes; LogLine afterwards reopens the log for appending.
void CloseLog();

}  // namespace zun
