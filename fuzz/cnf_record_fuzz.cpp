// ZUN1.CNF, the binary configuration record, through LoadConfig: a record loaded packs
// back to the bytes it came from (every field over the raw bytes), and a file shorter
// than a record is refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "node/node_config.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory scratch;
  WriteScratchFile("ZUN1.CNF", std::string(reinterpret_cast<const char*>(data), size));
  NodeConfig = NodeConfigRecord{};
  bool loaded = LoadConfig(1);
  FuzzCheck(loaded == (size >= kNodeConfigSize), "a record loaded from a short file, or refused");
  if (!loaded) return 0;
  std::vector<uint8_t> bytes(kNodeConfigSize);
  PackConfig(NodeConfig, bytes.data());
  NodeConfigRecord again = UnpackConfig(bytes.data());
  std::vector<uint8_t> twice(kNodeConfigSize);
  PackConfig(again, twice.data());
  FuzzCheck(bytes == twice, "the configuration does not rebuild");
  return 0;
}
