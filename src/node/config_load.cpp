#include <cstdio>
#include <string>

#include "node/node_config.h"
#include "pc/dosfs.h"

namespace zun {

bool LoadConfig(int node_number) {
  if (node_number == 0) node_number = 1;
  std::string name = "ZUN" + std::to_string(node_number) + ".CNF";
  DosFile f = DosOpen(name, "rb");
  if (!f) return false;
  uint8_t bytes[kNodeConfigSize];
  size_t got = std::fread(bytes, 1, sizeof bytes, f);
  f.Close();
  // A file shorter than one record cannot be read as one: treat it as missing.
  if (got != sizeof bytes) return false;
  NodeConfig = UnpackConfig(bytes);
  return true;
}

}  // namespace zun
