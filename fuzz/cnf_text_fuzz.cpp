// The sysop's text form of ZUN<n>.CNF: built over a zero record and over a record of
// the input's own bytes. A record built must dump to text that builds it again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tools/cnf_text.h"
#include "fuzz_support.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  uint8_t record[kNodeConfigSize] = {};
  std::string error;
  if (!BuildConfigText(text, record, &error)) {
    uint8_t zero[kNodeConfigSize] = {};
    FuzzCheck(std::memcmp(record, zero, sizeof record) == 0, "a failed build changed the record");
    FuzzCheck(!error.empty(), "a failed build without a message");
    return 0;
  }
  std::string dumped = DumpConfigText(record);
  uint8_t again[kNodeConfigSize] = {};
  FuzzCheck(BuildConfigText(dumped, again, &error, false), "a dumped record does not build");
  FuzzCheck(std::memcmp(record, again, sizeof record) == 0, "dump and build changed the record");
  return 0;
}
