// File-list search (menu code 33) over a sysop's FILE.1 for the caller's text: the
// search always ends, with the list found, and counts no more lines than the list has.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "files/files.h"
#include "fuzz_node.h"
#include "pc/keyboard.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = InputParts(data, size, 2);
  FuzzNode node;
  std::filesystem::create_directory("TEXT");
  WriteScratchFile("TEXT/FILE.1", parts[0]);
  // A key for every pause after a screenful.
  for (int k = 0; k < 64; ++k) StuffKey(PcKey{'\r', 0});
  uint16_t counter = 0;
  try {
    SearchResult result = SearchOneList(1, parts[1], counter);
    FuzzCheck(result != SearchResult::kNoFile, "the list was not found");
    size_t lines = std::count(parts[0].begin(), parts[0].end(), '\n') +
                   std::count(parts[0].begin(), parts[0].end(), '\r') + 1;
    FuzzCheck(counter <= lines, "more lines found than the list has");
  } catch (const NodeEnded&) {
  }
  FlushKeys();
  return 0;
}
