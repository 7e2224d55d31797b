// PROTO.LST: the "@" entries and the menu text, and the choice of every letter.
#include <cstddef>
#include <cstdint>

#include "files/files.h"
#include "fuzz_support.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory scratch;
  std::vector<std::string> lines = InputTextLines("PROTO.LST", data, size);
  ProtocolList list = ParseProtocolList(lines);
  FuzzCheck(list.Entries.size() <= size_t(kMaxProtocols), "more entries than the list holds");
  for (const ProtocolEntry& entry : list.Entries)
    FuzzCheck(!entry.Line.empty() && entry.Line[0] == '@' && entry.Line.size() <= 80,
              "an entry that is no \"@\" line of at most 80");
  for (int letter = 0; letter < 256; ++letter) {
    ProtocolChoice choice = FindProtocol(list, char(letter));
    FuzzCheck(choice.Name.size() <= 25 && choice.Prefix.size() <= 7,
              "a choice wider than its columns");
  }
  return 0;
}
