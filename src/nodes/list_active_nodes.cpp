#include <cstdio>

#include "node/node.h"
#include "nodes/nodes.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "shared/caller_text.h"
#include "term/term.h"

namespace zun {

void ListActiveNodes() {
  if (!HasSwitch("/MU")) return;
  SendText("\r\n");
  SendText("ZUN List of Active Nodes\r\n");
  SendText(std::string(71, '-') + "\r\n");
  for (int i = 1; i <= 10; ++i) {
    std::string name = "D:\\STATUS." + std::to_string(i);
    if (!DosFileExists(name)) continue;
    DosFile f = DosOpen(name, "rb");
    if (!f) RuntimeError(kRuntimeErrorReadFault);
    uint8_t bytes[kNodeStatusSize] = {};
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    f.Close();
    if (got != sizeof bytes) RuntimeError(kRuntimeErrorReadFault);
    NodeStatusRecord s = UnpackNodeStatus(bytes);
    // Cleaned here too: a record stored before its fields were cleaned can still hold
    // sequences that would take over this caller's terminal.
    std::string line = std::to_string(i) + " " + CleanCallerText(s.Name) + " (" + CleanCallerText(s.From) + ")";
    if (line.size() > 50) line.resize(50);
    SendText(line);
    SendText(std::string(50 - line.size(), ' '));
    SendText(s.Activity + "\r\n");
  }
}

}  // namespace zun
